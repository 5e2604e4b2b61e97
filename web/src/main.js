// Page entry: reads the operating mode from the address and shows it with the host's version.
const params = new URLSearchParams(window.location.search);
const mode = params.get('mode') || (window.location.protocol === 'file:' ? 'offline' : 'integration');
document.getElementById('modeLabel').textContent = mode;
if (window.location.protocol.startsWith('http')) {
  fetch('/api/version')
    .then((r) => (r.ok ? r.json() : null))
    .then((v) => {
      if (v) document.getElementById('versionLabel').textContent = v.version;
    })
    .catch(() => {});
}
