// What the latest calculation ran on. The report and the ADIF record describe the results on screen,
// so they take the instant, mode, solar record, endpoints, settings and antennas of the calculation that
// made them, not whatever the route form and the settings hold by the time the operator exports.
import { fieldValue } from '../core/dom.js';
import { getDateUTC } from '../shell/analysisTime.js';
import { state } from '../state/state.js';

function copy(value) {
  return value === undefined ? null : structuredClone(value);
}

/**
 * A record of a calculation's inputs: {instant (epoch ms), mode, solar, origin, destination, settings,
 * antennas (the whole library)}, copied so later edits of the workspace leave it alone.
 */
export function analysisRecord(instant, mode, solar, st = state) {
  return {
    instant: instant instanceof Date ? instant.getTime() : Number(instant),
    mode: String(mode ?? ''),
    solar: copy(solar),
    origin: copy(st.origin),
    destination: copy(st.destination),
    settings: copy(st.settings),
    antennas: copy(st.antennas),
  };
}

/**
 * Everything the report and the exports read: the results and outlook with the inputs of the
 * calculation that made them (state.lastAnalysis), or, when none is kept, the workspace's current
 * values. `now` (Date or epoch ms) is the time of writing.
 */
export function outputView(st = state, now = Date.now()) {
  const kept = st.lastAnalysis;
  const base = kept ?? {
    instant: getDateUTC().getTime(),
    mode: fieldValue('modeSelect'),
    solar: st.solar,
    origin: st.origin,
    destination: st.destination,
    settings: st.settings,
    antennas: st.antennas,
  };
  return { ...base, results: st.results, seasonal: st.seasonal, now };
}
