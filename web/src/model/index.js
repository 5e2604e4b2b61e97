// The propagation model: pure functions of plain records (locations, antennas, settings, solar indices),
// with no page access, so the page, the overview and Node tests all call the same code.
export { modelNum, settingValue, settingNumber, settingText } from './settingsFallback.js';
export { normalizeTakeoffEntry } from './takeoffRange.js';
export {
  estimatedGain, estimateYagiGain, orientationPenalty, patternAdjustment, pointingTerm, preferredElevation,
  elevationPenalty, antennaLoss, modeBonus,
} from './linkTerms.js';
export { parseCSVRows } from './csvRows.js';
export { parsePatternCSV } from './patternCsv.js';
export { parseTerrainProfile, terrainProfileHorizon } from './terrainProfile.js';
export { advancedAdjustment, advancedSettingsParts, evidenceBonus, fallbackDxAntenna, signedDb } from './advancedAdjustment.js';
export { seasonalMultiplier } from './seasonalTable.js';
export { mechanismCandidates, bestCandidate, bestScore, propagationOpportunity } from './mechanisms.js';
export { skyAt } from './sky.js';
export { pathWeighting, dayNightAdjustment, pathScore } from './pathScore.js';
export { bestModeledWindow, solarSourceLabel, daySkies, hourlySamples, scanWindow } from './windowScan.js';
export { evaluatePath, prepareAnalysis, prepareInstant, evaluatePrepared, stationLink } from './evaluatePath.js';
export { stationTerms } from './stationTerms.js';
export { resultSort, bestByBand, bandIndex } from './ordering.js';
export { buildSeasonal, computeAnalysis } from './seasonalOutlook.js';
export { pathMufModel, mufGate, controlPoints, sunspotFromFlux } from './pathMuf.js';
export { pathIonosphere, hourlyBandGrid } from './hourlyGrid.js';
export { sunriseSunset, sunText, formatUTCMinutes } from './sunTimes.js';
