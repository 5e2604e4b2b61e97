// Notices that the host's live status changed: a status poll stored a new reply in
// state.integrationStatus, a connectivity probe set state.connectivityProbeOnline, or a callbook
// session changed state.callbookProviderStatus. The views that show live status (the overview's
// integration tiles, the status strip) subscribe here instead of being called by name.

const listeners = [];

/** Registers fn(), called after every live-status change; returns a function that removes it. */
export function onStatus(fn) {
  listeners.push(fn);
  return () => {
    const at = listeners.indexOf(fn);
    if (at >= 0) listeners.splice(at, 1);
  };
}

/** Tells every listener that the live status changed; one failing listener does not stop the rest. */
export function emitStatus() {
  for (const fn of [...listeners]) {
    try {
      fn();
    } catch (err) {
      console.warn('Status listener failed:', err);
    }
  }
}
