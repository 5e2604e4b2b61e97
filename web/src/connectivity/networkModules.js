// The network modules the integration settings list before the logger modules, and which of them need
// the internet. Texts are shown to the operator as they stand.

/**
 * One row per module: `key` (the configuration's module key), `label`, `kind` ("internet" or "udp"),
 * for UDP rows the default listen `address` and `port`, and the `purpose` shown beside the switch.
 */
export const NETWORK_MODULES = Object.freeze([
  { key: 'noaa', label: 'NOAA SWPC', kind: 'internet', purpose: 'Current F10.7, Kp, Ap, and 45-day forecast data.' },
  {
    key: 'geocoding',
    label: 'Optional online place-name lookup',
    kind: 'internet',
    purpose: 'Use Nominatim only when the included offline city database has no suitable match.',
  },
  {
    key: 'wsjtx',
    label: 'WSJT-X / JTDX UDP',
    kind: 'udp',
    address: '127.0.0.1',
    port: 2237,
    purpose: 'Import DX call, grid, band/frequency, mode, and decode status.',
  },
  {
    key: 'n1mm',
    label: 'N1MM+ UDP',
    kind: 'udp',
    address: '127.0.0.1',
    port: 12060,
    purpose: 'Import radio, contact, lookup, spot, score, and rotator broadcasts.',
  },
  {
    key: 'generic_udp',
    label: 'Generic UDP / JSON',
    kind: 'udp',
    address: '127.0.0.1',
    port: 12061,
    purpose: 'Receive user-defined station or logger messages.',
  },
  {
    key: 'dxcluster',
    label: 'DX Cluster Telnet',
    kind: 'internet',
    purpose: 'Feed the live Cluster Viewer; enabled clusters can connect automatically when online services are available.',
  },
  {
    key: 'qrz',
    label: 'QRZ XML callbook',
    kind: 'internet',
    purpose: 'Automatic and manual callsign enrichment using the operator’s QRZ XML subscription credentials.',
  },
  {
    key: 'hamqth',
    label: 'HamQTH callbook',
    kind: 'internet',
    purpose: 'Automatic and manual callsign enrichment using user-maintained HamQTH station records.',
  },
  { key: 'updates', label: 'Manual update checker', kind: 'internet', purpose: 'Checks only when the operator presses Check for Updates.' },
]);

/** True when the configuration (an appConfig object) switches the module on. */
export function moduleEnabled(config, key) {
  return config?.modules?.[key]?.enabled === true;
}

/** The NETWORK_MODULES rows of kind "internet" whose module the configuration switches on. */
export function enabledInternetModules(config) {
  return NETWORK_MODULES.filter((m) => m.kind === 'internet' && moduleEnabled(config, m.key));
}
