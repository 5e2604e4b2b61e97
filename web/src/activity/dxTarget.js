// A heard station becomes the DX target: its call, its grid (or, without one, its country's reference
// point), its band and mode, and the analysis runs. The activity list's rows and the overview's
// heard-stations card call this one function.
import { calculateAll } from '../analysis/calculateAll.js';
import { autoSelectDxAntennaSetupForCallsign } from '../antennas/dxManager.js';
import { countryCentreFallback } from '../callbook/countryFallback.js';
import { BAND_ORDER } from '../core/bands.js';
import { setFieldValue } from '../core/dom.js';
import { validMaidenheadGrid } from '../geo/maidenhead.js';
import { supersedeProposals } from '../integrations/following.js';
import { assignLocation } from '../places/assignLocation.js';
import { resolveLocationDirect } from '../places/directForms.js';
import { setStatus } from '../shell/status.js';
import { state } from '../state/state.js';
import { saveState } from '../state/workspace.js';
import { countryOf } from './countryLookup.js';

const HEARD_GRID = 'Live operating grid';

const direct = (grid) => (validMaidenheadGrid(grid) ? resolveLocationDirect(grid) : null);

function destinationFor(call, grid) {
  const heard = direct(grid);
  if (heard) return { ...heard, label: grid, source: 'Heard station grid', grid_source: HEARD_GRID };
  const centre = countryCentreFallback({ callsign: call });
  if (!centre) return null;
  return {
    label: centre.location_label,
    named_location: centre.country,
    latitude: centre.latitude,
    longitude: centre.longitude,
    grid: centre.grid,
    grid_source: centre.grid_source,
    source: centre.location_source,
    location_accuracy: centre.location_accuracy,
    location_confidence: centre.location_confidence,
    auto_enriched: true,
  };
}

/**
 * Makes a heard station ({call, grid?, band?, mode?}) the DX target and runs the analysis. Resolves to
 * true when the target was set; without any position for the call the target stays as it was.
 */
export async function setDxTarget(heard) {
  const call = String(heard?.call ?? '').trim().toUpperCase();
  if (!call) return false;
  // A click is the operator's own choice: an external proposal still waiting must not overwrite it.
  supersedeProposals();
  const grid = String(heard.grid ?? '').trim().toUpperCase();
  if (!validMaidenheadGrid(grid)) await countryOf(call);
  const destination = destinationFor(call, grid);
  if (!destination) {
    setStatus(`${call} has no grid and no known country; the DX target was not changed.`);
    return false;
  }
  state.dxCall = call;
  setFieldValue('dxCallInput', call);
  setFieldValue('callbookCall', call);
  autoSelectDxAntennaSetupForCallsign(call);
  assignLocation('destination', destination, true);
  if (BAND_ORDER.includes(heard.band)) setFieldValue('resultFilterBand', heard.band);
  if (/^(FT8|FT4|JT65|JT9|MSK144|Q65|FST4)/i.test(String(heard.mode ?? ''))) setFieldValue('modeSelect', 'Digital weak-signal');
  else if (['CW', 'SSB', 'AM', 'FM'].includes(heard.mode)) setFieldValue('modeSelect', heard.mode);
  saveState();
  setStatus(`${call} is the DX target (${destination.label}).`);
  // The operator stays on the list (or the overview) to pick the next station; a heard grid is where
  // the station is, so no callbook look-up second-guesses it.
  await calculateAll({ stayOnTab: true, manualDestinationAuthoritative: Boolean(direct(grid)) });
  return true;
}
