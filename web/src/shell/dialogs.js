// Modal dialogs: each is a backdrop element shown by the class "show".
import { state } from '../state/state.js';

const BACKDROPS = {
  antenna: 'antennaModalBackdrop',
  'dx-antenna': 'dxAntennaSetupModalBackdrop',
  location: 'locationModalBackdrop',
};

function backdropOf(which) {
  return document.getElementById(BACKDROPS[which] || 'infoModalBackdrop');
}

/** Shows a dialog by name: "antenna", "dx-antenna", "location", anything else the information dialog. */
export function openModal(which) {
  backdropOf(which)?.classList.add('show');
}

/**
 * Hides a dialog by name (as openModal). Closing the place choice answers the pending choice with none,
 * so whoever waits on it carries on.
 */
export function closeModal(which) {
  backdropOf(which)?.classList.remove('show');
  if (which === 'location' && typeof state.locationModalResolve === 'function') {
    const answer = state.locationModalResolve;
    state.locationModalResolve = null;
    state.pendingLocationWhich = null;
    answer(null);
  }
}

/** Dialogs Escape closes here; the place choice handles its own Escape (it must answer the pending choice). */
const ESCAPE_CLOSES = { antenna: 'antennaModalBackdrop', 'dx-antenna': 'dxAntennaSetupModalBackdrop', info: 'infoModalBackdrop' };

/** Wires every element that names a dialog to close (data-close-modal), and Escape for the open dialog. */
export function initDialogs() {
  for (const el of document.querySelectorAll('[data-close-modal]')) {
    el.addEventListener('click', () => closeModal(el.dataset.closeModal));
  }
  document.addEventListener('keydown', (ev) => {
    if (ev.key !== 'Escape' || ev.isComposing) return;
    for (const [which, id] of Object.entries(ESCAPE_CLOSES)) {
      if (document.getElementById(id)?.classList.contains('show')) closeModal(which);
    }
  });
}
