// The five generic example antennas, added only when the operator asks for them.
import { state } from '../state/state.js';
import { setStatus } from '../shell/status.js';
import { renderAntennas } from './antennaTable.js';
import { appendImportedAntennas } from './appendAntennas.js';
import { exampleAntennas } from './sampleAntennas.js';

/** Asked before the examples join a library that already has antennas. */
export const APPEND_EXAMPLES_CONFIRM_TEXT = 'Append the five generic example antennas to your existing antenna library?';

/**
 * Appends the example antennas (names already in use get "(Imported n)"), redraws and reports the
 * count. With a non-empty library the operator confirms first. Returns the number added.
 */
export function loadExampleAntennas() {
  if (state.antennas.length > 0 && !window.confirm(APPEND_EXAMPLES_CONFIRM_TEXT)) return 0;
  const { added } = appendImportedAntennas(state.antennas, exampleAntennas());
  renderAntennas();
  const n = added.length;
  setStatus(`Loaded ${n} generic example antenna${n === 1 ? '' : 's'}.`);
  return n;
}
