// What a page shows once the operator has exited the program but the browser kept the tab open (a
// plain browser tab cannot close itself): a notice over the whole page instead of controls that
// would fail quietly.
import { APP_NAME } from '../core/constants.js';

/** Notice texts after an exit: {title, text} for a page with a host or opened from disk. */
export function stoppedTexts(servedByHost) {
  return {
    title: `${APP_NAME} has stopped`,
    text: servedByHost
      ? 'The local service has been shut down, so this page can no longer calculate, save to the host or reach any integration. Close this browser tab and start LUMIVAR again to continue.'
      : 'The application was closed. Close this browser tab and open LUMIVAR again to continue.',
  };
}

/** Covers the page with the stopped notice (once) and takes every control out of reach. */
export function showStoppedState(servedByHost) {
  if (document.getElementById('stoppedOverlay')) return;
  const { title, text } = stoppedTexts(servedByHost);
  const overlay = document.createElement('div');
  overlay.id = 'stoppedOverlay';
  overlay.className = 'stopped-overlay';
  overlay.setAttribute('role', 'alertdialog');
  overlay.setAttribute('aria-modal', 'true');
  overlay.setAttribute('aria-labelledby', 'stoppedTitle');
  const box = document.createElement('div');
  box.className = 'stopped-box';
  const heading = document.createElement('h2');
  heading.id = 'stoppedTitle';
  heading.textContent = title;
  const body = document.createElement('p');
  body.textContent = text;
  box.append(heading, body);
  overlay.append(box);
  document.body.dataset.stopped = 'true';
  for (const el of document.querySelectorAll('body > :not(script):not(#stoppedOverlay)')) el.inert = true;
  document.body.append(overlay);
}
