// The location library as lists: recent places (newest first, at most 12) and saved places (named by
// the operator, no limit). Pure functions over the lists; the page view is libraryView.js.
import { MAX_RECENT_LOCATIONS } from '../state/snapshot.js';
import { locationKey } from './locationRecord.js';

function isEntry(value) {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

/** The recent list with a copy of `record` (without savedName) first, older copies of it removed. */
export function withRecentLocation(recent, record) {
  const copy = { ...record };
  delete copy.savedName;
  const key = locationKey(copy);
  const older = (Array.isArray(recent) ? recent : []).filter((entry) => isEntry(entry) && locationKey(entry) !== key);
  return [copy, ...older].slice(0, MAX_RECENT_LOCATIONS);
}

/**
 * The saved list with `record` saved as `name`: it replaces the entry at the same coordinates or with
 * the same name (ignoring case), else it is appended. Should both exist as different entries, the
 * first takes the new one and the other goes, so no name is ever listed twice.
 */
export function withSavedLocation(saved, record, name) {
  const list = Array.isArray(saved) ? saved : [];
  const entry = { ...record, savedName: name };
  const key = locationKey(record);
  const lower = name.toLowerCase();
  const matches = (item) =>
    isEntry(item) && (locationKey(item) === key || String(item.savedName ?? '').toLowerCase() === lower);
  const first = list.findIndex(matches);
  if (first < 0) return [...list, entry];
  return list.flatMap((item, i) => (i === first ? [entry] : matches(item) ? [] : [item]));
}

function text(value) {
  return typeof value === 'string' ? value : '';
}

/**
 * Selector entries of the library: {saved: [{value, text}], recent: [{value, text}]}; values are
 * "saved:{i}" and "recent:{i}" (i the list position). Entries that are not records are left out.
 */
export function libraryChoices(saved, recent) {
  const choices = (list, group, label) =>
    (Array.isArray(list) ? list : []).flatMap((entry, i) =>
      isEntry(entry) ? [{ value: `${group}:${i}`, text: `${label(entry)} - ${text(entry.grid)}` }] : [],
    );
  return {
    saved: choices(saved, 'saved', (e) => text(e.savedName) || text(e.label)),
    recent: choices(recent, 'recent', (e) => text(e.label)),
  };
}

/** The library entry a selector value names: {group, index, entry}, or null. */
export function libraryEntry(value, saved, recent) {
  const match = /^(saved|recent):(\d+)$/.exec(String(value ?? ''));
  if (!match) return null;
  const list = match[1] === 'saved' ? saved : recent;
  const index = Number(match[2]);
  const entry = Array.isArray(list) ? list[index] : undefined;
  return isEntry(entry) ? { group: match[1], index, entry } : null;
}
