// Saving the workspace to the browser's local storage and taking it back at start-up. Storage that is
// missing, full or refused never stops the page: the failure goes to the console and the in-memory
// workspace carries on.
import { STORAGE_KEY, MODE_CHOICES } from '../core/constants.js';
import { $, fieldValue, setFieldValue } from '../core/dom.js';
import { state } from './state.js';
import { buildSnapshot, restoreSnapshot } from './snapshot.js';

const saveListeners = [];

/** Registers fn(snapshot), called after every save (the portable copy on the host listens here). */
export function addSaveListener(fn) {
  saveListeners.push(fn);
}

const restoreListeners = [];

/**
 * Registers fn(), called right after a saved snapshot was taken into the workspace, so a feature can
 * check and repair the members it owns before anything draws them.
 */
export function addRestoreListener(fn) {
  restoreListeners.push(fn);
}

const filledListeners = [];

/**
 * Registers fn(), called once a restored workspace is in place and its route form filled in, so the
 * views that show it draw it again (the store knows no view; the views listen).
 */
export function addRestoredFormListener(fn) {
  filledListeners.push(fn);
}

/** Calls each listener of `list`; one failing listener does not stop the rest. */
function callEach(list, what) {
  for (const fn of list) {
    try {
      fn();
    } catch (err) {
      console.warn(`Workspace ${what} listener failed:`, err);
    }
  }
}

/** The browser's local storage, or null where it is unavailable or refused. */
function localStore() {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

/** The snapshot of the current workspace and route form. */
export function captureState() {
  return buildSnapshot(state, {
    originInput: fieldValue('originInput'),
    destinationInput: fieldValue('destinationInput'),
    mode: fieldValue('modeSelect'),
    dateTime: fieldValue('dateTimeInput'),
    dxCall: fieldValue('dxCallInput').trim(),
  });
}

/** Puts the restored route-form texts into the page (run once the controls exist). */
function applySavedFields(fields) {
  if (fields.originInput) setFieldValue('originInput', fields.originInput);
  if (fields.destinationInput) setFieldValue('destinationInput', fields.destinationInput);
  if (MODE_CHOICES.includes(fields.mode)) setFieldValue('modeSelect', fields.mode);
  if (state.analysisTimeLocked && fields.dateTime) setFieldValue('dateTimeInput', fields.dateTime);
  const lock = $('lockAnalysisTime');
  if (lock) lock.checked = Boolean(state.analysisTimeLocked);
  setFieldValue('dxCallInput', state.dxCall);
  callEach(filledListeners, 'form');
}

/**
 * Restores a parsed snapshot: workspace members member by member, then the route-form texts (its
 * controls are part of the page itself, there once the document is parsed). Returns a promise settled
 * once the form is filled, or null when the snapshot was not an object and nothing changed.
 */
export function applySavedState(snap) {
  const fields = restoreSnapshot(state, snap);
  if (!fields) return null;
  callEach(restoreListeners, 'restore');
  // Filled at once: waiting for a later task let the browser lay out and paint the page in between,
  // only to do it again after start-up.
  applySavedFields(fields);
  return Promise.resolve();
}

/** Reads and restores the saved workspace; a missing, unreadable or malformed copy keeps the defaults. */
export function loadState() {
  const store = localStore();
  if (!store) return null;
  let text;
  try {
    text = store.getItem(STORAGE_KEY);
  } catch (err) {
    console.warn('Workspace could not be read from local storage:', err);
    return null;
  }
  if (text == null) return null;
  let snap;
  try {
    snap = JSON.parse(text);
  } catch (err) {
    console.warn('Saved workspace is not valid JSON; starting with defaults:', err);
    return null;
  }
  return applySavedState(snap);
}

/** Saves the workspace under STORAGE_KEY and hands the snapshot to every save listener. */
export function saveState() {
  let snap;
  try {
    snap = captureState();
    const store = localStore();
    if (store) store.setItem(STORAGE_KEY, JSON.stringify(snap));
  } catch (err) {
    console.warn('Workspace could not be saved to local storage:', err);
  }
  if (!snap) return;
  for (const fn of saveListeners) {
    try {
      fn(snap);
    } catch (err) {
      console.warn('Workspace save listener failed:', err);
    }
  }
}
