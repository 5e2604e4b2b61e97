// Page-element helpers. Safe to import where there is no page (Node tests): nothing here touches the
// document until it is called.

/** The page element with the given id, or null (also null where there is no document). */
export function $(id) {
  if (typeof document === 'undefined') return null;
  return document.getElementById(id);
}

const HTML_ESCAPES = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };

/** Escapes text for HTML content and attribute values; null and undefined become the empty text. */
export function esc(value) {
  return String(value ?? '').replace(/[&<>"']/g, (ch) => HTML_ESCAPES[ch]);
}

/** Sets an element's text when the element exists; returns the element. */
export function setText(id, text) {
  const el = $(id);
  if (el) el.textContent = text;
  return el;
}

/** The value of a form field, or '' when the field is missing. */
export function fieldValue(id) {
  const el = $(id);
  return el ? String(el.value ?? '') : '';
}

/** Sets a form field's value when the field exists. */
export function setFieldValue(id, value) {
  const el = $(id);
  if (el) el.value = value;
}
