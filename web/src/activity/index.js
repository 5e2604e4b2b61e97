// Start-up of the band-activity list: it takes the events the page receives, asks the host for the
// countries of new calls, keeps the rows, and redraws the list, the overview's card and the map.
import { BAND_ORDER } from '../core/bands.js';
import { $ } from '../core/dom.js';
import { onEvents } from '../integrations/eventStream.js';
import { addStatusListener } from '../integrations/integrationHooks.js';
import { requestMapRedraw } from '../map/worldMap.js';
import { addLocationListener } from '../places/locationEvents.js';
import { isTabShown, onTabShown } from '../shell/tabs.js';
import { state } from '../state/state.js';
import { saveState } from '../state/workspace.js';
import { playAlertTone, shouldAlert, watchCalls } from './activityAlert.js';
import { heardFromEvents } from './activityFeed.js';
import { DEFAULT_ACTIVITY_MINUTES, activityRows, addHeard, clearActivity, onActivityChange, prune } from './activityStore.js';
import { ActivityTable, COLUMNS, deriveRow } from './activityView.js';
import { resolveCountries, knownCountry } from './countryLookup.js';
import { setDxTarget } from './dxTarget.js';
import { WORKED_LABELS, buildWorkedIndex, loggedContacts, workedMark } from './workedBefore.js';

const CONTINENTS = ['AF', 'AN', 'AS', 'EU', 'NA', 'OC', 'SA'];
// How often old rows are dropped and the log book's marks brought up to date.
const PRUNE_MS = 30000;
// The overview's card and the map's markers follow the list at most this often: a busy band brings
// many batches a second, and neither picture needs more.
const VIEWS_MS = 1000;

let table = null;
let index = buildWorkedIndex([], () => '');
let indexSize = -1;
const loggedEvents = [];
const redrawListeners = [];

/** Minutes a station stays listed (the operator's setting, default 15). */
export function activityMinutes() {
  const m = Number(state.ui?.activityMinutes);
  return Number.isFinite(m) && m >= 1 && m <= 1440 ? m : DEFAULT_ACTIVITY_MINUTES;
}

/**
 * A call's log-book mark on a band ("new-country", "new-band", "worked" or ""), from the log book and
 * the countries known now. A call whose country is not known yet can only be "worked" or "".
 */
export function logMark(call, band) {
  const c = String(call ?? '').trim().toUpperCase();
  return workedMark(index, c, knownCountry(c)?.entity ?? '', band);
}

/**
 * A call's country as the page knows it, with its log-book mark on a band: "Japan (AS, CQ 25) · New
 * band", or '' while the country is not known.
 */
export function countryWithMark(call, band) {
  const country = knownCountry(call);
  if (!country) return '';
  const mark = WORKED_LABELS[logMark(call, band)];
  return `${country.entity} (${country.continent}, CQ ${country.cq_zone})${mark ? ` · ${mark}` : ''}`;
}

/** Registers fn() after each change of the rows (the overview card, the map). */
export function onActivityRedraw(fn) {
  redrawListeners.push(fn);
}

async function refreshWorkedIndex() {
  const contacts = loggedContacts(state.adifRecords, loggedEvents);
  if (contacts.length === indexSize) return false;
  await resolveCountries(contacts.map((c) => c.call));
  index = buildWorkedIndex(contacts, (call) => knownCountry(call)?.entity ?? '');
  indexSize = contacts.length;
  return true;
}

let viewsTimer = null;

function scheduleViews() {
  if (viewsTimer !== null) return;
  viewsTimer = setTimeout(() => {
    viewsTimer = null;
    for (const fn of redrawListeners) fn();
    requestMapRedraw();
  }, VIEWS_MS);
}

function rederiveAll() {
  const rows = activityRows();
  for (const row of rows) deriveRow(row, { index });
  table?.show(rows);
  scheduleViews();
}

/**
 * Takes integration events (each once): WSJT-X/JTDX decodes and cluster spots become heard stations.
 * The event stream calls it with every batch (the status poll, with a host that has no stream).
 */
export async function takeActivityEvents(events, nowMs = Date.now()) {
  const list = Array.isArray(events) ? events : [];
  const entries = heardFromEvents(list, nowMs);
  for (const e of list) if (e?.type === 'qso_logged' && !loggedEvents.includes(e)) loggedEvents.push(e);
  await resolveCountries(entries.map((e) => e.call));
  const indexChanged = await refreshWorkedIndex();
  addHeard(entries, { nowMs, minutes: activityMinutes() });
  if (indexChanged) rederiveAll();
}

function alertSettings() {
  return { newCountry: state.ui?.activityAlertNewCountry !== false, watch: watchCalls(state.ui?.activityWatchList) };
}

/** Name of the User Timing entry of one update of the list after new hearings (read by bench/). */
export const UPDATE_MEASURE = 'lumivar-activity-update';

function onRowsChanged(changed, removed) {
  const start = performance.now();
  const settings = alertSettings();
  let tone = false;
  for (const row of changed) {
    deriveRow(row, { index });
    if (state.ui?.activityAlerts === true && shouldAlert(row, settings)) {
      row.alert = true;
      tone = true;
    }
  }
  if (tone && state.ui?.activityAlertSound === true) playAlertTone();
  if (table && isTabShown('activity')) table.update(changed, removed);
  else if (table) table.stale = true;
  scheduleViews();
  performance.measure?.(UPDATE_MEASURE, { start, detail: { changed: changed.length, rows: table?.shown.length ?? 0 } });
  performance.clearMeasures?.(UPDATE_MEASURE);
}

function headerHtml() {
  return `<tr>${COLUMNS.map(([key, label]) => `<th data-sort="${key}" role="columnheader" tabindex="0">${label}</th>`).join('')}</tr>`;
}

function markSort() {
  for (const th of document.querySelectorAll('#activityTable th[data-sort]')) {
    th.setAttribute('aria-sort', th.dataset.sort === table.sortKey ? (table.sortDir > 0 ? 'ascending' : 'descending') : 'none');
  }
}

function readFilters() {
  table.filters = {
    band: $('activityFilterBand')?.value ?? '',
    continent: $('activityFilterContinent')?.value ?? '',
    cqOnly: Boolean($('activityCqOnly')?.checked),
  };
  table.show(activityRows());
}

function saveUi(key, value) {
  state.ui = { ...state.ui, [key]: value };
  saveState();
}

/** Starts the list: its controls, the poll's events and the periodic pruning. */
export function initActivity() {
  const tbody = $('activityRows');
  if (tbody) {
    table = new ActivityTable(tbody);
    $('activityHead').innerHTML = headerHtml();
    const band = $('activityFilterBand');
    if (band) band.innerHTML = `<option value="">All bands</option>${BAND_ORDER.map((b) => `<option value="${b}">${b} m</option>`).join('')}`;
    const cont = $('activityFilterContinent');
    if (cont) cont.innerHTML = `<option value="">All continents</option>${CONTINENTS.map((c) => `<option>${c}</option>`).join('')}`;
    for (const id of ['activityFilterBand', 'activityFilterContinent', 'activityCqOnly']) $(id)?.addEventListener('change', readFilters);
    $('activityHead').addEventListener('click', (ev) => {
      const th = ev.target instanceof Element ? ev.target.closest('th[data-sort]') : null;
      if (!th) return;
      const key = th.dataset.sort;
      const numeric = ['snr', 'last', 'score', 'distance'].includes(key);
      table.setSort(key, key === table.sortKey ? -table.sortDir : numeric ? -1 : 1);
      markSort();
      table.show(activityRows());
    });
    tbody.addEventListener('click', (ev) => {
      const tr = ev.target instanceof Element ? ev.target.closest('tr[data-key]') : null;
      const row = tr ? activityRows().find((r) => r.key === tr.dataset.key) : null;
      if (!row) return;
      table.selected = row.key;
      row.alert = false;
      for (const other of tbody.querySelectorAll('tr.selected')) other.classList.remove('selected');
      tr.classList.add('selected');
      tr.classList.remove('alert');
      state.selectedHeardKey = row.key;
      requestMapRedraw();
      setDxTarget(row);
    });
    markSort();
  }
  const minutes = $('activityMinutes');
  if (minutes) {
    minutes.value = String(activityMinutes());
    minutes.addEventListener('change', () => {
      saveUi('activityMinutes', Number(minutes.value));
      minutes.value = String(activityMinutes());
      prune(Date.now(), activityMinutes(), false);
    });
  }
  for (const [id, key] of [['activityAlerts', 'activityAlerts'], ['activityAlertSound', 'activityAlertSound']]) {
    const box = $(id);
    if (!box) continue;
    box.checked = state.ui?.[key] === true;
    box.addEventListener('change', () => saveUi(key, box.checked));
  }
  const watch = $('activityWatchList');
  if (watch) {
    watch.value = String(state.ui?.activityWatchList ?? '');
    watch.addEventListener('change', () => saveUi('activityWatchList', watch.value));
  }
  $('activityClearBtn')?.addEventListener('click', () => clearActivity());
  onActivityChange(onRowsChanged);
  onTabShown((name) => {
    if (name === 'activity' && table?.stale) {
      table.stale = false;
      table.show(activityRows());
    }
  });
  // Bearings, distances and scores are from home: only a move of the home station changes them all.
  let home = '';
  addLocationListener(() => {
    const now = `${state.origin?.latitude}|${state.origin?.longitude}`;
    if (now === home) return;
    home = now;
    rederiveAll();
  });
  // Events come from the host's event stream, each once; a host without the stream (its status events
  // carry no sequence numbers) is followed through the status poll instead.
  let feeding = Promise.resolve();
  const feed = (events) => {
    feeding = feeding.then(() => takeActivityEvents(events)).catch((err) => console.error('Activity update failed:', err));
  };
  onEvents((events) => feed(events));
  addStatusListener(
    (status) => {
      const events = Array.isArray(status?.events) ? status.events : [];
      if (events.length > 0 && events.every((e) => !Number.isFinite(e?.seq))) feed(events);
    },
    { after: true },
  );
  setInterval(() => {
    prune(Date.now(), activityMinutes(), false);
    // An ADIF file imported since (no event tells of it) changes the marks too.
    refreshWorkedIndex()
      .then((changed) => changed && rederiveAll())
      .catch((err) => console.error('Worked-before marks failed:', err));
  }, PRUNE_MS);
}
