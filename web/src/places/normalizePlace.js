// The one normal form for place names. The offline place database stores its alias fields in this form
// at build time and the page normalizes every query the same way, so both sides must share this module.

const COMBINING_MARKS = /[\u0300-\u036f]/g;
const NOT_ALPHANUMERIC = /[^a-z0-9]+/g;

/** Place text → normalized text: NFKD, diacritics dropped, lower case, other runs → one space, trimmed. */
export function normalizePlace(text) {
  if (text === null || text === undefined) return '';
  return String(text)
    .normalize('NFKD')
    .replace(COMBINING_MARKS, '')
    .toLowerCase()
    .replace(NOT_ALPHANUMERIC, ' ')
    .trim();
}
