// The station programs the page knows how to follow: key, label, how the host reaches it (`kind`),
// the form's default address, port and poll interval (ms), and the help shown beside the form.

/** Logger definitions in display order; `manual` connects to nothing. */
export const LOGGER_DEFS = Object.freeze([
  { key: 'manual', label: 'Manual', kind: 'manual', address: '', port: 0, poll: 0, help: 'Analyze a callsign and destination without connecting to logging software.' },
  { key: 'n3fjp', label: 'N3FJP', kind: 'tcp', address: '127.0.0.1', port: 1100, poll: 1000, help: 'Enable TCP API Server in N3FJP under Settings > Application Program Interface. All text-field updates and band/mode/frequency notifications are monitored.' },
  { key: 'fldigi', label: 'FLDigi', kind: 'xmlrpc', address: '127.0.0.1', port: 7362, poll: 1500, help: 'Native XML-RPC polling. FLDigi normally exposes XML-RPC at 127.0.0.1:7362.' },
  { key: 'gridtracker', label: 'GridTracker Forwarded WSJT-X', kind: 'udp', address: '127.0.0.1', port: 2238, poll: 0, help: 'Enable GridTracker Forward UDP Messages and set its destination to this matching address and port.' },
  { key: 'wsjtx', label: 'WSJT-X / JTDX', kind: 'udp', address: '127.0.0.1', port: 2237, poll: 0, help: 'Configure WSJT-X/JTDX UDP reporting to this address and port.' },
  { key: 'n1mm', label: 'N1MM+', kind: 'udp', address: '127.0.0.1', port: 12060, poll: 0, help: 'Enable N1MM+ contact/radio/lookup UDP broadcasts on the matching address and port.' },
  { key: 'log4om', label: 'Log4OM', kind: 'udp', address: '127.0.0.1', port: 2249, poll: 0, help: 'Configure a Log4OM UDP Outbound ADIF connection to this address and port.' },
  { key: 'hrd', label: 'Ham Radio Deluxe Logbook', kind: 'udp', address: '127.0.0.1', port: 2333, poll: 0, help: 'Configure HRD Logbook QSO Forwarding UDP Send to this matching address and port.' },
  { key: 'dxlab', label: 'DXLab Suite', kind: 'udp', address: '127.0.0.1', port: 52002, poll: 0, help: 'Use a DXLab UDP/ADIF forwarding bridge or compatible outbound message on this port.' },
  { key: 'wintest', label: 'Win-Test', kind: 'udp', address: '127.0.0.1', port: 9871, poll: 0, help: 'Configure Win-Test compatible UDP broadcast or a bridge that emits N1MM XML, ADIF, or key/value data.' },
  { key: 'writelog', label: 'WriteLog', kind: 'udp', address: '127.0.0.1', port: 12062, poll: 0, help: 'Configure WriteLog-compatible UDP output or a bridge that emits N1MM XML, ADIF, or key/value data.' },
  { key: 'generic_udp', label: 'Generic UDP / JSON', kind: 'udp', address: '127.0.0.1', port: 12061, poll: 0, help: 'Receives JSON, key=value, ADIF, N1MM XML, or WSJT-X-compatible packets.' },
  { key: 'adif_watch', label: 'ADIF Folder Watch', kind: 'file', address: '', port: 0, poll: 1500, help: 'Watch a logger-generated ADIF file and use the newest complete record.' },
]);

/** The definition of a logger key, or the first (Manual) when the key has none. */
export function loggerDef(key) {
  const wanted = String(key ?? '').trim().toLowerCase();
  return LOGGER_DEFS.find((d) => d.key === wanted) || LOGGER_DEFS[0];
}

/** The label of a logger key ("WSJT-X / JTDX"); Manual for an unknown key. */
export function loggerLabel(key) {
  return loggerDef(key).label;
}

/** True for a key of a station program whose events may update the target (every one but Manual). */
export function isExternalLoggerKey(key) {
  return key !== 'manual' && LOGGER_DEFS.some((d) => d.key === key);
}
