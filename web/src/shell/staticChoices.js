// Choices that never change while the page runs: one option per band in the band filters, and the
// logging programs of the log book's logger list.
import { BAND_ORDER } from '../core/bands.js';
import { LOGGER_DEFS } from '../integrations/loggerDefs.js';

const BAND_FILTER_IDS = ['resultFilterBand', 'logBookFilterBand', 'clusterFilterBand'];

/** Adds one option per band ("{band} m") to every band filter, after its "all bands" option, and one per
 *  logger definition to the log book's logger list. */
export function fillStaticChoices() {
  for (const id of BAND_FILTER_IDS) {
    const select = document.getElementById(id);
    if (!select) continue;
    for (const band of BAND_ORDER) {
      if (select.querySelector(`option[value="${band}"]`)) continue;
      select.append(new Option(`${band} m`, band));
    }
  }
  const loggers = document.getElementById('logBookSoftware');
  if (loggers && loggers.options.length === 0) {
    for (const def of LOGGER_DEFS) loggers.append(new Option(def.label, def.key));
  }
}
