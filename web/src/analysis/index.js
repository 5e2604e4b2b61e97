// Start-up of the analysis: the Calculate button and File → Calculate Analysis.
import { registerAction } from '../shell/actions.js';
import { calculateAll } from './calculateAll.js';

/** Binds the "calculate" action to a full analysis. */
export function initAnalysis() {
  registerAction('calculate', () => calculateAll());
}
