// ADIF import: the route from the last record of a log file, and the imported records listed under
// the log book (newest first, by band), each of which can be loaded as the current contact.
import { $, esc, fieldValue, setFieldValue, setText } from '../core/dom.js';
import { resolveOne } from '../places/resolveOne.js';
import { showResolvedMessage } from '../places/resolvedLine.js';
import { setStatus } from '../shell/status.js';
import { state } from '../state/state.js';
import { saveState } from '../state/workspace.js';
import { adifModeChoice, adifRecordBand, parseADIF } from './adifParse.js';
import { normalizeLogContact } from './logContact.js';

/** Largest file imported; a logger's whole log stays well below it. */
export const ADIF_IMPORT_LIMIT_BYTES = 64 * 1024 * 1024;
/** Rows the records table shows at most. */
export const RECORD_ROWS = 500;

/**
 * Puts the route fields of an ADIF record into the route form: MY_GRIDSQUARE as the home, GRIDSQUARE
 * as the DX station (each clearing the resolved location), MODE into the mode select. Returns what
 * was applied ("origin grid", "DX grid").
 */
export function applyADIFRecord(record) {
  const applied = [];
  for (const [field, which, name] of [['MY_GRIDSQUARE', 'origin', 'origin grid'], ['GRIDSQUARE', 'destination', 'DX grid']]) {
    const grid = String(record[field] ?? '').trim();
    if (!grid) continue;
    setFieldValue(`${which}Input`, grid);
    state[which] = null;
    showResolvedMessage(which, 'Location changed; resolve or calculate again.');
    applied.push(name);
  }
  const mode = adifModeChoice(record.MODE);
  if (mode) setFieldValue('modeSelect', mode);
  return applied;
}

/** "Imported 3 ADIF record(s); applied origin grid and DX grid." */
export function importedStatus(count, applied) {
  return `Imported ${count} ADIF record(s); applied ${applied.length ? applied.join(' and ') : 'no route fields'}.`;
}

/** Reads a chosen ADIF file into the log book and sets the route from its last record. */
export async function importADIF(file) {
  try {
    if (!file) return;
    if (file.size > ADIF_IMPORT_LIMIT_BYTES) throw new Error('The file is larger than 64 MiB.');
    const records = parseADIF(await file.text());
    if (records.length === 0) throw new Error('No ADIF records found.');
    state.adifRecords = records;
    const applied = applyADIFRecord(records[records.length - 1]);
    for (const which of ['origin', 'destination']) {
      if (!state[which] && fieldValue(`${which}Input`).trim()) await resolveOne(which);
    }
    saveState();
    renderADIFRecords();
    setStatus(importedStatus(records.length, applied));
  } catch (err) {
    window.alert(`ADIF import failed: ${String(err?.message ?? err).trim()}`);
  } finally {
    setFieldValue('adifImportInput', '');
  }
}

function dateText(d) {
  const s = String(d ?? '');
  return /^\d{8}$/.test(s) ? `${s.slice(0, 4)}-${s.slice(4, 6)}-${s.slice(6)}` : s;
}

function timeText(t) {
  const s = String(t ?? '');
  return /^\d{4}/.test(s) ? `${s.slice(0, 2)}:${s.slice(2, 4)}` : s;
}

/** The records table's HTML: newest first, only `band` when set, at most `limit` rows. */
export function adifRecordsHtml(records, band = '', limit = RECORD_ROWS) {
  const rows = [];
  for (let i = records.length - 1; i >= 0 && rows.length < limit; i--) {
    const r = records[i];
    const b = adifRecordBand(r);
    if (band && b !== band) continue;
    const cells = [dateText(r.QSO_DATE), timeText(r.TIME_ON), r.CALL, r.GRIDSQUARE, b ? `${b} m` : '', r.MODE, r.FREQ];
    rows.push(`<tr>${cells.map((c) => `<td>${esc(c || '—')}</td>`).join('')}<td><button type="button" class="btn small" data-adif-record="${i}">Load</button></td></tr>`);
  }
  const head = '<thead><tr><th>Date</th><th>UTC</th><th>Call</th><th>Grid</th><th>Band</th><th>Mode</th><th>MHz</th><th></th></tr></thead>';
  const body = rows.length ? rows.join('') : '<tr class="empty-row"><td colspan="8">No imported records for this selection.</td></tr>';
  return `<table class="data-table" id="adifRecordsTable">${head}<tbody>${body}</tbody></table>`;
}

/** Redraws the imported records for the band filter. */
export function renderADIFRecords() {
  const el = $('logBookRecords');
  if (!el) return;
  const records = Array.isArray(state.adifRecords) ? state.adifRecords : [];
  if (records.length === 0) {
    el.innerHTML = '<p class="empty">No ADIF file imported. Use Import ADIF… to list a log here.</p>';
    setText('logBookRecordsCount', '');
    return;
  }
  el.innerHTML = adifRecordsHtml(records, fieldValue('logBookFilterBand'));
  setText('logBookRecordsCount', `${records.length} record(s)`);
}

/** The contact of an imported record (its ADIF names mapped as any logger's). */
export function adifRecordContact(index) {
  const record = state.adifRecords?.[index];
  return record ? normalizeLogContact(record) : null;
}
