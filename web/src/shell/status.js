// The one-line status shown in the toolbar and repeated in the footer.
import { $, setText } from '../core/dom.js';

/**
 * Shows a status text. While `busy` is true the Calculate button is disabled; any later status without
 * the flag enables it again.
 */
export function setStatus(text, busy = false) {
  setText('statusText', text);
  setText('footerState', text);
  const button = $('calculateBtn');
  if (button) button.disabled = Boolean(busy);
}
