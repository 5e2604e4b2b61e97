// Panels whose service is switched off point to the switch that turns it on: any button or link with
// data-service-switch="{module key}" opens the Integration Center at that module's row and puts the
// cursor on its switch.
import { showTab } from '../shell/tabs.js';

/** Opens the Integration Center with the switch of module `key` in view and focused. */
export function openServiceSwitch(key) {
  showTab('integrations');
  const box = document.getElementById(`moduleEnabled_${key}`);
  if (!box) return;
  box.scrollIntoView({ block: 'center' });
  box.focus();
  box.closest('tr')?.classList.add('service-highlight');
  setTimeout(() => box.closest('tr')?.classList.remove('service-highlight'), 2500);
}

/** One listener for every data-service-switch control, present and future. */
export function initServiceSwitchLinks() {
  document.addEventListener('click', (ev) => {
    const target = ev.target instanceof Element ? ev.target.closest('[data-service-switch]') : null;
    if (!target) return;
    ev.preventDefault();
    openServiceSwitch(target.getAttribute('data-service-switch'));
  });
}

/**
 * Shows each note marked data-service-off="{module key}" exactly while that module is switched off in
 * `modules` (the configuration's module map) and the page has a host to switch it on.
 */
export function refreshServiceOffNotes(modules, hostActive = true) {
  if (typeof document === 'undefined') return;
  for (const el of document.querySelectorAll('[data-service-off]')) {
    el.hidden = !hostActive || modules?.[el.getAttribute('data-service-off')]?.enabled === true;
  }
}
