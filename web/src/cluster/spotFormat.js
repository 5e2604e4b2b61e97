// How the cluster viewer writes a spot: the table rows, the detail box, the copied text and the badge.
// Pure functions; every text that came from the cluster goes through esc() or into textContent.
import { WORKED_LABELS } from '../activity/workedBefore.js';
import { esc } from '../core/dom.js';
import { spotAgeMinutes } from './clusterSpots.js';

/** Columns of the spot table. */
export const SPOT_COLUMNS = ['UTC', 'Age', 'Frequency', 'Band', 'Call', 'Log', 'Spotter', 'Mode', 'Comment', 'Status'];

/** "HH:MM" in UTC of an epoch-ms time. */
export function formatUTCTime(ms) {
  const d = new Date(ms);
  if (Number.isNaN(d.getTime())) return '--:--';
  return `${String(d.getUTCHours()).padStart(2, '0')}:${String(d.getUTCMinutes()).padStart(2, '0')}`;
}

/** "now" under a minute, whole minutes and "m" under an hour, else whole hours and "h". */
export function spotAgeText(minutes) {
  if (minutes < 1) return 'now';
  if (minutes < 60) return `${Math.floor(minutes)}m`;
  return `${Math.floor(minutes / 60)}h`;
}

/** [status text, class] of a spot's age: New under 5 minutes, Recent under 15, else Aging. */
export function spotFreshness(minutes) {
  if (minutes < 5) return ['New', 'spot-fresh'];
  if (minutes < 15) return ['Recent', 'spot-aging'];
  return ['Aging', 'spot-stale'];
}

/** A frequency in kHz with one decimal and " kHz". */
export function frequencyText(khz) {
  return `${Number(khz).toFixed(1)} kHz`;
}

/**
 * The table rows of the spots, the one with `selectedId` marked. `offset` is the list position of the
 * first (rows at odd positions are striped, wherever the drawn part of the list starts). `markOf(spot)`
 * gives the spot's log-book mark ("new-country", "new-band", "worked" or "").
 */
export function spotRowsHtml(spots, selectedId, nowMs = Date.now(), offset = 0, markOf = () => '') {
  let html = '';
  spots.forEach((s, i) => {
    const age = spotAgeMinutes(s, nowMs);
    const [status, cls] = spotFreshness(age);
    const classes = [(offset + i) % 2 ? 'alt' : '', s.id === selectedId ? 'selected' : ''].filter(Boolean).join(' ');
    const mark = markOf(s);
    const label = WORKED_LABELS[mark] ?? '';
    const attrs = (classes ? ` class="${classes}"` : '') + (s.id === selectedId ? ' aria-selected="true"' : '');
    html +=
      `<tr data-id="${esc(s.id)}"${attrs}><td class="mono">${formatUTCTime(s.time)}</td>` +
      `<td class="${cls}">${spotAgeText(age)}</td><td class="num mono">${frequencyText(s.frequency_khz)}</td>` +
      `<td>${s.band ? `${esc(s.band)} m` : '—'}</td><td class="mono spot-call">${esc(s.dx_call)}</td>` +
      `<td>${label ? `<span class="mark mark-${mark}">${label}</span>` : ''}</td>` +
      `<td class="mono">${esc(s.spotter)}</td><td>${esc(s.mode)}</td><td class="spot-comment">${esc(s.comment)}</td>` +
      `<td class="${cls}">${status}</td></tr>`;
  });
  return html;
}

/** The one row of an empty table: why there is nothing to show. */
export function emptySpotsText({ modeActive, safeMode = false, connected }) {
  if (!modeActive) return safeMode ? 'Cluster is disabled in Safe Mode.' : 'Cluster is disabled in Local / Offline Mode.';
  if (connected) return 'No spots match the current filters.';
  return 'Connect to the enabled DX cluster to begin receiving spots.';
}

/** "Latest HH:MM UTC" of the newest spot, or "No spots received". */
export function latestSpotText(spots) {
  if (!spots.length) return 'No spots received';
  return `Latest ${formatUTCTime(Math.max(...spots.map((s) => s.time)))} UTC`;
}

/**
 * The badge: {text, kind}. Outside Integration and LAN Mode "Offline" (no kind); "Offline" (bad) when
 * the last probe failed and the module is on; "Operational" or "Connected" (good) while the host holds
 * a session and the last probe was online; else "Ready" (module on) or "Disabled" (warn).
 */
export function clusterBadge({ modeActive, probeOnline, enabled, connected, loginState, attempt = 0 }) {
  if (!modeActive) return { text: 'Offline', kind: '' };
  if (probeOnline === false && enabled) return { text: 'Offline', kind: 'bad' };
  if (connected && probeOnline === true) return { text: loginState === 'operational' ? 'Operational' : 'Connected', kind: 'good' };
  // The node dropped the session and the host is dialling it again.
  if (enabled && loginState === 'reconnecting') return { text: `Reconnecting (attempt ${Math.max(1, Number(attempt) || 1)})`, kind: 'warn' };
  return { text: enabled ? 'Ready' : 'Disabled', kind: 'warn' };
}

/** The line under the badge while no session is up: why the last one ended or failed, or ''. */
export function clusterErrorLine({ connected, loginState, lastError }) {
  const error = String(lastError ?? '').trim();
  if (connected || !error || !['reconnecting', 'failed', 'disconnected', 'offline'].includes(loginState)) return '';
  return `Last error: ${error}`;
}

function joined(parts, sep) {
  return parts.map((p) => String(p ?? '').trim()).filter(Boolean).join(sep);
}

/**
 * The detail box of a spot: a heading, a line under it, and [label, value] rows. `country` is the
 * call's country with its log-book mark, when known.
 */
export function selectedSpotDetails(spot, country = '') {
  const rows = [
    ['UTC', `${formatUTCTime(spot.time)} UTC`],
    ['Spotter', spot.spotter],
    ['Mode', spot.mode || 'Unknown'],
    ...(country ? [['Country', country]] : []),
    ['Grid', spot.grid || 'Not supplied'],
    ['Grid source', spot.grid_source || 'Cluster/callbook result'],
  ];
  if (spot.spotter_grid) rows.push(["Spotter's grid", spot.spotter_grid]);
  rows.push(
    ['Location', joined([spot.qth, spot.state, spot.country], ', ') || 'Lookup pending'],
    ['Accuracy', joined([spot.location_accuracy, spot.location_confidence], ' / ') || 'Not classified'],
    ['Source', spot.location_source || 'Cluster spot'],
    ['Warnings', (spot.location_warnings ?? []).length ? spot.location_warnings.join('\n') : 'None'],
    ['Comment', spot.comment],
  );
  return {
    title: spot.dx_call,
    line: `${Number(spot.frequency_khz).toFixed(1)} kHz • ${spot.band ? `${spot.band} m` : 'Unknown band'}`,
    rows,
  };
}

/** What "copy" puts on the clipboard: the line as received, else the spot in the announcement's order. */
export function spotCopyText(spot) {
  if (spot.raw) return spot.raw;
  return joined([`${formatUTCTime(spot.time)}Z`, Number(spot.frequency_khz).toFixed(1), spot.dx_call, 'de', spot.spotter, spot.comment], ' ');
}

/** The raw console's text of one cluster event: its raw text, else its line, command or data. */
export function consoleLine(event) {
  const data = event?.data ?? {};
  return String(event?.raw || data.line || data.command || JSON.stringify(data));
}
