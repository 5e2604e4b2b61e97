// What the overview's integration tiles, the featured logger buttons and the status strip say about the
// host's live connections. Everything is worked out from one "live context" built from the workspace
// (the last /api/status reply, the last connectivity probe, the callbook sessions), so the rules can be
// checked with made-up status objects.
import { APP_MODE, INTEGRATION_ACTIVE } from '../shell/pageMode.js';
import { state } from '../state/state.js';

/** Modules that need the internet. */
export const INTERNET_MODULES = Object.freeze(['qrz', 'hamqth', 'dxcluster', 'noaa', 'geocoding', 'updates']);

/** The tiles of the overview's Integrations card: module key and label, in display order. */
export const OVERVIEW_INTEGRATIONS = Object.freeze([
  ['n3fjp', 'N3FJP'],
  ['gridtracker', 'GridTracker'],
  ['qrz', 'QRZ XML'],
  ['dxcluster', 'DX Cluster'],
]);

/** Seconds since a last-contact time within which GridTracker counts as receiving, then as stale. */
const RECEIVING_SECONDS = 30;
const STALE_SECONDS = 120;

function isObject(v) {
  return v !== null && typeof v === 'object' && !Array.isArray(v);
}

/**
 * The live context of the workspace: {mode, integrationActive, probeOnline (null, true or false),
 * status (the last /api/status reply or null), modules (module key → {enabled}), callbook (provider key
 * → status), activeLogger, gpsPortableActive, nowMs}.
 */
export function liveContext(st = state, nowMs = Date.now()) {
  const status = isObject(st.integrationStatus) ? st.integrationStatus : null;
  const modules = isObject(st.integrationConfig?.modules) ? st.integrationConfig.modules : isObject(status?.modules) ? status.modules : {};
  return {
    mode: APP_MODE,
    integrationActive: INTEGRATION_ACTIVE,
    probeOnline: typeof st.connectivityProbeOnline === 'boolean' ? st.connectivityProbeOnline : null,
    status,
    modules,
    callbook: isObject(st.callbookProviderStatus) ? st.callbookProviderStatus : {},
    // The logger the host runs counts until this page picks one, whichever tab or window chose it.
    activeLogger: st.activeLogger && st.activeLogger !== 'manual' ? st.activeLogger : String(status?.active_logger || st.activeLogger || ''),
    gpsPortableActive: st.gpsPortableActive === true,
    gpsGrid: String(status?.gps?.fix?.grid ?? (st.origin?.portable_gps ? st.origin.grid ?? '' : '')),
    nowMs,
  };
}

function enabled(ctx, key) {
  return ctx.modules?.[key]?.enabled === true;
}

/** Seconds since the module's last contact (from the status reply); Infinity when unknown, never negative. */
export function lastContactAge(ctx, key) {
  const ms = Date.parse(ctx.status?.last_contact?.[key] ?? '');
  return Number.isFinite(ms) ? Math.max(0, (ctx.nowMs - ms) / 1000) : Infinity;
}

function loggerStatus(ctx, key) {
  return String(ctx.status?.logger_status?.[key] ?? '').toLowerCase();
}

const result = (text, cls) => ({ text, cls });

function enabledOr(ctx, key, text) {
  return enabled(ctx, key) ? result(text, 'warn') : result('Disabled', 'off');
}

/**
 * The status of one module as {text, cls}, cls one of "good", "warn", "bad", "off": Disabled in the
 * offline and safe modes; Offline for an enabled internet module after a failed probe; otherwise by
 * the module's own session, last contact or connector status.
 */
export function integrationDisplayStatus(key, ctx = liveContext()) {
  if (ctx.mode === 'offline' || ctx.mode === 'safe') return result('Disabled', 'off');
  if (INTERNET_MODULES.includes(key) && ctx.probeOnline === false) {
    return enabled(ctx, key) ? result('Offline', 'bad') : result('Disabled', 'off');
  }
  switch (key) {
    case 'qrz':
    case 'hamqth':
      if (ctx.callbook?.[key]?.connected === true && ctx.probeOnline === true) return result('Connected', 'good');
      return enabledOr(ctx, key, ctx.probeOnline === null ? 'Checking' : 'Enabled');
    case 'gridtracker': {
      const age = lastContactAge(ctx, key);
      if (age <= RECEIVING_SECONDS) return result('Receiving', 'good');
      if (age <= STALE_SECONDS) return result('Stale', 'warn');
      if (/listening|connected/.test(loggerStatus(ctx, key))) return result('Listening', 'good');
      return enabledOr(ctx, key, 'Configured');
    }
    case 'n3fjp': {
      const s = loggerStatus(ctx, key);
      if (/(?<!dis)connected/.test(s)) return result('Connected', 'good');
      if (s.includes('connecting')) return result('Connecting', 'warn');
      if (s.includes('failed') || s.includes('disconnected')) return result('Failed', 'bad');
      return enabledOr(ctx, key, 'Configured');
    }
    case 'dxcluster':
      if (ctx.status?.cluster_connected === true && ctx.probeOnline === true) return result('Connected', 'good');
      return enabledOr(ctx, key, ctx.probeOnline === null ? 'Checking' : 'Configured');
    default:
      return result('Ready', 'off');
  }
}

/**
 * The rows of the overview's Integrations card as [{label, text, cls}]: the four featured modules when a
 * host is reachable, else the single row "Application" — "Local".
 */
export function overviewIntegrationRows(ctx = liveContext()) {
  if (!ctx.integrationActive) return [{ label: 'Application', text: 'Local', cls: 'off' }];
  return OVERVIEW_INTEGRATIONS.map(([key, label]) => ({ label, ...integrationDisplayStatus(key, ctx) }));
}
