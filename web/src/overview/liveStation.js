// The overview's Live Station card: every live source the operator has enabled, with its state and
// the age of its last data ("WSJT-X · receiving · 3 s ago"). Worked out from the live context of
// integrationStatus.js, so the rules can be checked with made-up status objects.
import { $, esc } from '../core/dom.js';
import { liveContext } from './integrationStatus.js';

/** Live sources in display order: module key and label. Loggers not listed here join when selected. */
export const LIVE_SOURCES = Object.freeze([
  ['wsjtx', 'WSJT-X'],
  ['gridtracker', 'GridTracker'],
  ['n1mm', 'N1MM+'],
  ['generic_udp', 'Generic UDP'],
  ['log4om', 'Log4OM'],
  ['hrd', 'HRD Logbook'],
  ['dxlab', 'DXLab'],
  ['wintest', 'Win-Test'],
  ['writelog', 'WriteLog'],
  ['n3fjp', 'N3FJP'],
  ['fldigi', 'FLDigi'],
  ['adif_watch', 'ADIF file'],
  ['gps', 'GPS'],
  ['dxcluster', 'DX Cluster'],
  ['noaa', 'NOAA SWPC'],
  ['qrz', 'QRZ XML'],
  ['hamqth', 'HamQTH'],
]);

/** Seconds of silence after which a receiving source counts as quiet. */
const QUIET_SECONDS = 120;

/** "3 s ago", "4 min ago", "2 h ago", or "no data yet". */
export function ageText(seconds) {
  if (!Number.isFinite(seconds)) return 'no data yet';
  if (seconds < 60) return `${Math.floor(seconds)} s ago`;
  if (seconds < 3600) return `${Math.floor(seconds / 60)} min ago`;
  return `${Math.floor(seconds / 3600)} h ago`;
}

function age(ctx, key) {
  const ms = Date.parse(ctx.status?.last_contact?.[key] ?? '');
  return Number.isFinite(ms) ? Math.max(0, (ctx.nowMs - ms) / 1000) : Infinity;
}

function wanted(ctx, key) {
  if (key === 'gps') return ctx.status?.gps?.connected === true || Boolean(ctx.status?.gps?.port);
  return ctx.modules?.[key]?.enabled === true || (key === ctx.activeLogger && key !== 'manual');
}

function sourceState(ctx, key, seconds) {
  if (key === 'gps') return ctx.status?.gps?.connected === true ? 'connected' : 'not connected';
  if (key === 'dxcluster') return ctx.status?.cluster_connected === true ? 'connected' : 'not connected';
  if (key === 'qrz' || key === 'hamqth') return ctx.callbook?.[key]?.connected === true ? 'session open' : 'no session';
  if (key === 'noaa') return Number.isFinite(seconds) ? 'updated' : 'waiting';
  const reported = String(ctx.status?.logger_status?.[key] ?? '').trim();
  if (reported === 'receiving' && seconds > QUIET_SECONDS) return 'quiet';
  return reported || 'enabled';
}

function stateClass(text) {
  if (/^(receiving|connected|session open|updated)/.test(text)) return 'good';
  if (/failed|stopped|not connected|disabled/.test(text)) return 'bad';
  return 'warn';
}

/**
 * The card's rows [{key, label, state, age, cls}] for the enabled live sources (and the selected
 * logger); empty without a host.
 */
export function liveStationRows(ctx = liveContext()) {
  if (!ctx.integrationActive || !ctx.status) return [];
  const rows = [];
  for (const [key, label] of LIVE_SOURCES) {
    if (!wanted(ctx, key)) continue;
    const seconds = age(ctx, key);
    const text = sourceState(ctx, key, seconds);
    rows.push({ key, label, state: text, age: ageText(seconds), cls: stateClass(text) });
  }
  return rows;
}

/** One row as the operator reads it: "WSJT-X · receiving · 3 s ago". */
export function liveStationLine(row) {
  return `${row.label} · ${row.state} · ${row.age}`;
}

function cardElement() {
  let card = $('overviewLiveStationCard');
  if (card) return card;
  const anchor = $('overviewIntegrationsCard');
  if (!anchor) return null;
  card = document.createElement('article');
  card.className = 'card';
  card.id = 'overviewLiveStationCard';
  card.innerHTML = '<header class="card-head"><h3>Live Station</h3></header><div class="card-body"><ul class="live-sources" id="overviewLiveSources"></ul></div>';
  anchor.before(card);
  return card;
}

/** Draws the Live Station card (created beside the Integrations card the first time). */
export function renderLiveStation(ctx = liveContext()) {
  if (typeof document === 'undefined' || !cardElement()) return;
  const rows = liveStationRows(ctx);
  const list = $('overviewLiveSources');
  list.innerHTML = rows.length
    ? rows.map((r) => `<li data-source="${esc(r.key)}"><span>${esc(r.label)}</span><span class="chip ${r.cls}">${esc(`${r.state} · ${r.age}`)}</span></li>`).join('')
    : '<li class="empty">No live sources enabled.</li>';
}
