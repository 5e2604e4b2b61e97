// The generic information dialog: a title and a body of trusted HTML built by this page (every outside
// text inside it is escaped by whoever builds it).
import { $ } from '../core/dom.js';
import { openModal } from '../shell/dialogs.js';

/** Shows the information dialog with a title (text) and content (HTML built by the page). */
export function showInfo(title, content) {
  const heading = $('infoModalTitle');
  if (heading) heading.textContent = title;
  const body = $('infoModalBody');
  if (body) {
    body.innerHTML = content;
    body.scrollTop = 0;
  }
  openModal('info');
}
