// Status replies full of cluster spots, for the browser tests and the benchmark that need more spots than
// the host's own status window (100 events) carries at once.

const BANDS = [['160', 1830], ['80', 3525], ['40', 7025], ['30', 10110], ['20', 14074], ['17', 18100], ['15', 21074], ['12', 24915], ['10', 28074], ['6', 50313]];
const COMMENTS = ['FT8 -12 dB', 'CW 22 WPM CQ', 'up 2', 'USB pileup', 'RTTY contest', '', 'JO90<ES>IL18 FT8', 'tnx qso 73'];

/** The call of the i-th spot of statusWithSpots: unique for i below 10,000. */
export function benchCall(i) {
  return `K${i % 10}X${String.fromCharCode(65 + (Math.floor(i / 10) % 26))}${String.fromCharCode(65 + (Math.floor(i / 260) % 26))}${Math.floor(i / 6760) || ''}`;
}

/**
 * A status reply (connected, operational) with `n` "dxcluster" spot events, the i-th spotted
 * i × 19 / n minutes before `nowMs`, oldest event first as the host lists them.
 */
export function statusWithSpots(n, nowMs = Date.now()) {
  const events = [];
  for (let i = 0; i < n; i++) {
    const at = new Date(nowMs - Math.round((i / n) * 19 * 60000));
    const [band, khz] = BANDS[i % BANDS.length];
    const hhmm = at.toISOString().slice(11, 16).replace(':', '');
    const call = benchCall(i);
    const comment = COMMENTS[i % COMMENTS.length];
    const frequency = khz + (i % 50) / 10;
    const line = `DX de W${i % 9}LPL: ${frequency.toFixed(1)} ${call} ${comment} ${hhmm}Z FN20`;
    events.push({
      time: at.toISOString().replace(/\.\d+Z$/, 'Z'),
      source: 'dxcluster',
      type: 'spot',
      raw: line,
      data: { spotter: `W${i % 9}LPL`, frequency_khz: frequency, dx_call: call, comment, mode: 'SSB', band, grid: 'FN20', spot_time: at.toISOString(), line },
    });
  }
  return { ok: true, events: events.reverse(), cluster_connected: true, cluster_login_state: 'operational', last_contact: {} };
}
