// From a mechanism's score to the path score: the operator's seasonal weighting and day/night emphasis.
import { clamp } from '../core/numbers.js';
import { settingText } from './settingsFallback.js';

const SEASONAL_WEIGHT = { Reduced: 0.65, Strong: 1.25 };

/** How the settings shape a path score: {factor} of the seasonal weighting and the `emphasis` text. */
export function pathWeighting(settings) {
  const weight = settingText(settings, 'seasonal_weight');
  return {
    factor: Object.hasOwn(SEASONAL_WEIGHT, weight) ? SEASONAL_WEIGHT[weight] : 1,
    emphasis: settingText(settings, 'day_night_emphasis'),
  };
}

/** Day/night emphasis (points) for the midpoint sun elevation (degrees): Day, Night, Gray line, else 0. */
export function dayNightAdjustment(emphasis, midSun) {
  if (emphasis === 'Day') return midSun >= 0 ? 2 : -4;
  if (emphasis === 'Night') return midSun < 0 ? 2 : -4;
  if (emphasis === 'Gray line') return Math.abs(midSun) <= 10 ? 4 : -3;
  return 0;
}

/**
 * Path score (0–100) of a mechanism score: stretched or shrunk around 50 by the seasonal weighting, then
 * moved by the day/night emphasis for the midpoint sun elevation (degrees).
 */
export function pathScore(candidateScore, midSun, weighting) {
  const weighted = clamp(50 + (candidateScore - 50) * weighting.factor, 0, 100);
  return clamp(weighted + dayNightAdjustment(weighting.emphasis, midSun), 0, 100);
}
