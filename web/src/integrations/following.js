// Following the station's programs without interrupting the operator. A change of DX call, grid, band
// or mode from WSJT-X, a logger or another live source is proposed here; it settles briefly (WSJT-X
// sends a new call in one Status and its grid in the next), is compared with what is on screen, and is
// then applied at once, offered in a non-modal notice (Accept / Ignore), or dropped, as the operator's
// policy for that source says. An ignored value is not offered again until the source sends a
// different one, and a value the page itself wrote to a logger does not come back as a change.
import { state } from '../state/state.js';
import { $ } from '../core/dom.js';
import { externalFieldsAllowed } from './externalUpdate.js';
import { loggerLabel } from './loggerDefs.js';

/** How long a call without its grid waits for the grid of the same station, ms. */
export const SETTLE_MS = 1500;
/** How long a value written back to a logger is recognised when it returns, ms. */
export const WRITE_BACK_MEMORY_MS = 120000;

export const FOLLOW_CHOICES = ['Ask', 'Always follow', 'Never'];

const FIELDS = [
  ['call', 'DX callsign', 'dxCallInput'],
  ['grid', 'DX destination', 'destinationInput'],
  ['band', 'Result band filter', 'resultFilterBand'],
  ['mode', 'Mode', 'modeSelect'],
];

const pending = new Map(); // source -> { update, timer, resolve }
const ignored = new Map(); // source -> value key the operator ignored
const writtenBack = new Map(); // source -> { call, grid, at }
let commit = async () => false;
let settleMs = SETTLE_MS;
let clock = () => Date.now();

/** The setting that holds a source's policy: WSJT-X and its forwarders, else the loggers. */
export function followSettingKey(source) {
  return source === 'wsjtx' || source === 'gridtracker' ? 'follow_wsjtx' : 'follow_loggers';
}

/** A source's policy: "Ask", "Always follow" or "Never". */
export function followPolicy(source, settings = state.settings) {
  const value = settings?.[followSettingKey(source)];
  return FOLLOW_CHOICES.includes(value) ? value : 'Ask';
}

/** Sets what applying a decided change does: async fn(update) → true when something changed. */
export function setFollowCommit(fn) {
  commit = fn;
}

/** Tests only: the settle time and clock. */
export function setFollowTiming({ settle = SETTLE_MS, now = () => Date.now() } = {}) {
  settleMs = settle;
  clock = now;
}

/** Forgets held proposals, ignored values and write-backs, and hides the notice (tests). */
export function resetFollowing() {
  for (const held of pending.values()) {
    clearTimeout(held.timer);
    held.resolve(null);
  }
  pending.clear();
  ignored.clear();
  writtenBack.clear();
  hideNotice();
}

/** Records a call and grid the page wrote to a logger, so their return is not a new change. */
export function noteWrittenBack(source, { call = '', grid = '' } = {}) {
  writtenBack.set(source, { call: upper(call), grid: upper(grid), at: clock() });
}

function upper(v) {
  return String(v ?? '').trim().toUpperCase();
}

function fieldValue(id, fallback = '') {
  const el = typeof document !== 'undefined' ? $(id) : null;
  return el ? String(el.value ?? '') : fallback;
}

/** A later proposal over a held one: another call starts afresh; the same call (or none) adds to it. */
export function mergeProposals(held, next) {
  if (held.call && next.call && held.call !== next.call) return next;
  const out = { ...held };
  for (const [k, v] of Object.entries(next)) {
    if (v !== '' && v !== 0 && v !== null && v !== undefined) out[k] = v;
  }
  return out;
}

/**
 * What a settled proposal would change: the allowed fields whose value differs from the screen (case
 * ignored), and whether any of them replaces a value the operator has (`asks`). Fields the priority
 * keeps are left out. Null when nothing would change.
 */
export function planChange(update, current, settings = state.settings) {
  const priority = settings?.external_input_priority;
  if (priority === 'Manual inputs only') return null;
  const policy = followPolicy(update.source, settings);
  if (policy === 'Never') return null;
  const allowed = externalFieldsAllowed(settings?.logger_autofill_fields);
  const fields = {};
  let asks = false;
  for (const [field] of FIELDS) {
    const incoming = String(update[field] ?? '');
    if (!allowed.includes(field) || !incoming) continue;
    const now = String(current[field] ?? '');
    if (now.toUpperCase() === incoming.toUpperCase()) continue;
    if (now !== '') {
      if (priority === 'Fill blanks only') continue;
      if (priority !== 'Prefer logger data' && policy !== 'Always follow') asks = true;
    }
    fields[field] = incoming;
  }
  if (Object.keys(fields).length === 0) return null;
  return { fields, asks };
}

/** The identity of a proposed change, for remembering an Ignore. */
export function changeKey(fields) {
  return FIELDS.map(([f]) => upper(fields[f])).join('|');
}

function currentFields() {
  return Object.fromEntries(FIELDS.map(([field, , id]) => [field, fieldValue(id, field === 'call' ? state.dxCall : '')]));
}

function isWriteBack(source, update) {
  const w = writtenBack.get(source);
  if (!w || clock() - w.at > WRITE_BACK_MEMORY_MS) return false;
  return upper(update.call) === w.call && (!update.grid || upper(update.grid) === w.grid);
}

async function settle(source, update) {
  if (isWriteBack(source, update)) return false;
  const plan = planChange(update, currentFields());
  if (!plan) return false;
  const key = changeKey({ ...currentFields(), ...plan.fields });
  if (ignored.get(source) === key) return false;
  ignored.delete(source);
  const decided = { ...update, call: '', grid: '', band: '', mode: '', ...plan.fields };
  if (!plan.asks) return commit(decided);
  showNotice(source, changeText(source, plan.fields), {
    accept: () => commit(decided),
    ignore: () => ignored.set(source, key),
  });
  return false;
}

/**
 * Proposes a new analysis target from a live source. `fields` holds call, grid, band, mode (and
 * frequency_khz and the event). A call that comes without its grid waits up to SETTLE_MS for the grid
 * of the same call; proposals from the same source meanwhile join it. Resolves when the proposal was
 * applied (true), offered or dropped (false), or joined by a later one (null).
 */
export function proposeExternalTarget(source, fields) {
  const update = { call: '', grid: '', band: '', mode: '', frequency_khz: 0, ...fields, source };
  const held = pending.get(source);
  let merged = update;
  if (held) {
    clearTimeout(held.timer);
    pending.delete(source);
    held.resolve(null);
    merged = mergeProposals(held.update, update);
  }
  const waitsForGrid = merged.call && !merged.grid && upper(merged.call) !== upper(fieldValue('dxCallInput', state.dxCall));
  if (!waitsForGrid || settleMs <= 0) return settle(source, merged);
  return new Promise((resolve) => {
    const timer = setTimeout(() => {
      pending.delete(source);
      settle(source, merged).then(resolve, (err) => {
        console.error('External update failed:', err);
        resolve(false);
      });
    }, settleMs);
    pending.set(source, { update: merged, timer, resolve });
  });
}

/**
 * The operator picked a target of their own (a heard station): proposals still held for their grid and
 * the notice on screen are older news, and applying them later would undo that pick. They are dropped
 * (resolving false); ignored values and write-backs are kept.
 */
export function supersedeProposals() {
  for (const held of pending.values()) {
    clearTimeout(held.timer);
    held.resolve(false);
  }
  pending.clear();
  hideNotice();
}

/** True while a proposal of the source waits for its grid. */
export function proposalHeld(source) {
  return pending.has(source);
}

/** "WSJT-X / JTDX: DX callsign DL1ABC, DX destination JO62." */
export function changeText(source, fields) {
  const parts = FIELDS.filter(([f]) => fields[f]).map(([f, label]) => `${label} ${fields[f]}`);
  return `${loggerLabel(source)}: ${parts.join(', ')}.`;
}

// ---- the notice ----

let noticeActions = null;

function noticeElement() {
  let el = $('externalNotice');
  if (el) return el;
  el = document.createElement('div');
  el.id = 'externalNotice';
  el.className = 'external-notice';
  el.setAttribute('role', 'status');
  el.setAttribute('aria-live', 'polite');
  el.hidden = true;
  el.innerHTML =
    '<span class="external-notice-text"></span>' +
    '<button type="button" class="btn small primary" data-notice="accept">Accept</button>' +
    '<button type="button" class="btn small" data-notice="ignore">Ignore</button>';
  el.addEventListener('click', (event) => {
    const which = event.target?.dataset?.notice;
    if (!which || !noticeActions) return;
    answerNotice(which).catch((err) => console.error('External update failed:', err));
  });
  document.body.appendChild(el);
  return el;
}

let noticeText = '';

/** Shows (or replaces) the non-modal notice with Accept and Ignore. */
export function showNotice(source, text, actions) {
  noticeActions = actions;
  noticeText = text;
  if (typeof document === 'undefined') return;
  const el = noticeElement();
  el.dataset.source = source;
  el.querySelector('.external-notice-text').textContent = text;
  el.hidden = false;
}

/** The text of the notice shown now, or '' when none is. */
export function currentNotice() {
  return noticeActions ? noticeText : '';
}

/** Answers the notice shown now ("accept" or "ignore"), as its buttons do; resolves when done. */
export async function answerNotice(which) {
  const actions = noticeActions;
  hideNotice();
  return actions?.[which]?.();
}

/** Hides the notice without deciding. */
export function hideNotice() {
  noticeActions = null;
  noticeText = '';
  const el = typeof document !== 'undefined' ? $('externalNotice') : null;
  if (el) el.hidden = true;
}
