// Choices that never change while the page runs: one option per band in the band filters.
import { BAND_ORDER } from '../core/bands.js';

const BAND_FILTER_IDS = ['resultFilterBand', 'logBookFilterBand', 'clusterFilterBand'];

/** Adds one option per band ("{band} m") to every band filter, after its "all bands" option. */
export function fillStaticChoices() {
  for (const id of BAND_FILTER_IDS) {
    const select = document.getElementById(id);
    if (!select) continue;
    for (const band of BAND_ORDER) {
      if (select.querySelector(`option[value="${band}"]`)) continue;
      select.append(new Option(`${band} m`, band));
    }
  }
}
