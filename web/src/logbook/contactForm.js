// The log book's contact form: what the fields show, what they hold, and the contact's readiness.
import { $, setFieldValue } from '../core/dom.js';
import { state } from '../state/state.js';
import { mergeLogContact } from './logContact.js';

/** Form fields and the contact members they show. */
export const CONTACT_FIELDS = Object.freeze([
  ['logCall', 'callsign'], ['logGrid', 'grid'], ['logName', 'name'], ['logQTH', 'qth'], ['logState', 'state'],
  ['logCountry', 'country'], ['logBand', 'band'], ['logMode', 'mode'], ['logFrequency', 'frequency'],
  ['logRST', 'rst_in'], ['logNotes', 'notes'],
]);
const UPPER_FIELDS = new Set(['logCall', 'logGrid']);

function frequencyText(mhz) {
  const n = Number(mhz);
  return Number.isFinite(n) && n > 0 ? String(Number(n.toFixed(6))) : '';
}

/** Fills the form from a contact (missing members leave the fields empty). */
export function setLogBookFields(contact) {
  const c = contact && typeof contact === 'object' ? contact : {};
  for (const [id, member] of CONTACT_FIELDS) {
    const value = member === 'frequency' ? frequencyText(c.frequency) : String(c[member] ?? '');
    setFieldValue(id, value);
  }
}

/** The form's values as contact members (call and grid upper case, frequency in MHz, 0 when blank). */
export function formContact() {
  const out = {};
  for (const [id, member] of CONTACT_FIELDS) {
    const el = $(id);
    if (!el) continue;
    const text = String(el.value ?? '').trim();
    if (member === 'frequency') {
      const n = Number(text);
      out.frequency = text && Number.isFinite(n) && n > 0 ? n : 0;
    } else {
      out[member] = UPPER_FIELDS.has(id) ? text.toUpperCase() : text;
    }
  }
  return out;
}

/** The log book entry as read from its fields: the stored contact with the form's values over it. */
export function readLogBookContact() {
  return { ...(state.loggerContact || {}), ...formContact() };
}

/** The stored contact merged with the form (only the form's non-empty values count). */
export function mergedFormContact() {
  return mergeLogContact(state.loggerContact, formContact());
}

/** "Contact ready" when the contact names a call, grid or QTH; else "Waiting". */
export function contactReadiness(contact) {
  const c = contact || {};
  const ready = ['callsign', 'grid', 'qth'].some((k) => String(c[k] ?? '').trim() !== '');
  return ready ? { text: 'Contact ready', cls: 'good' } : { text: 'Waiting', cls: '' };
}
