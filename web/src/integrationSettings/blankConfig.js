// The configuration as the page knows it before the host has answered: the host's defaults.

/** The module keys the configuration may hold, with their default entries (every module off). */
export const PAGE_MODULE_DEFAULTS = Object.freeze({
  noaa: {},
  geocoding: {},
  wsjtx: { address: '127.0.0.1', port: 2237 },
  n1mm: { address: '127.0.0.1', port: 12060 },
  generic_udp: { address: '127.0.0.1', port: 12061 },
  dxcluster: {},
  qrz: {},
  hamqth: {},
  updates: {},
  gridtracker: { address: '127.0.0.1', port: 2238, protocol: 'wsjtx_udp' },
  n3fjp: { address: '127.0.0.1', port: 1100, protocol: 'n3fjp_tcp' },
  fldigi: { address: '127.0.0.1', port: 7362, poll_ms: 1500, protocol: 'xmlrpc' },
  log4om: { address: '127.0.0.1', port: 2249, protocol: 'adif_udp' },
  hrd: { address: '127.0.0.1', port: 2333, protocol: 'auto_udp' },
  dxlab: { address: '127.0.0.1', port: 52002, protocol: 'auto_udp' },
  wintest: { address: '127.0.0.1', port: 9871, protocol: 'auto_udp' },
  writelog: { address: '127.0.0.1', port: 12062, protocol: 'auto_udp' },
  adif_watch: { poll_ms: 1500, protocol: 'adif_file' },
});

/** Default loopback and shack-network port. */
export const DEFAULT_PORT = 17835;

/** A fresh configuration with the host's defaults. */
export function blankIntegrationConfig() {
  const modules = {};
  for (const [key, entry] of Object.entries(PAGE_MODULE_DEFAULTS)) modules[key] = { enabled: false, ...entry };
  return {
    bind_address: '127.0.0.1',
    port: DEFAULT_PORT,
    auto_connect_on_start: true,
    modules,
    dx_cluster_port: 7373,
    active_logger: 'manual',
    logger_auto_start: true,
    auto_callbook_lookup: true,
    preferred_callbook: 'auto',
    browser_launch_mode: 'webview2',
    browser_preference_version: 3,
    gps_baud: 4800,
    gps_auto_apply: true,
    gps_stale_seconds: 15,
  };
}
