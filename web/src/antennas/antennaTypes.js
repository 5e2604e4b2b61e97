// Free-text antenna descriptions (from files and hand-written definitions) turned into the type,
// polarization and ground grade the model knows.
import { ANTENNA_TYPES } from './antennaRecord.js';

// Tried in this order on the description and file name together; the first that matches decides.
const TYPE_RULES = [
  [/\binverted ?v(?:ee)?\b/, 'Inverted V'],
  [/\byagi|\bbeam/, 'Yagi Antenna'],
  [/\bocf\b|\boff.?center/, 'OCF Dipole'],
  [/\bend ?fed\b.*(?:half|\bhw\b|efhw)/, 'End Fed HW'],
  [/\bend ?fed\b/, 'End Fed RW'],
  [/vertical/, 'Vertical'],
  [/loop|delta|square/, 'Loop'],
  [/dipole|flat ?top/, 'Flat Top Dipole'],
];

/**
 * The antenna type for a description. A value that is already one of ANTENNA_TYPES is kept; otherwise
 * the value and the file name (lower case, "_" and "-" read as blanks) are matched against the type
 * words in a fixed order; an empty value with `apexAboveEnd` (a wire whose apex is higher than its ends)
 * is an inverted V; anything unrecognised is a flat-top dipole. "EFHW" alone, without the words
 * "end fed", is not recognised.
 */
export function normalizeAntennaType(value, fileName = '', apexAboveEnd = false) {
  const given = String(value ?? '');
  if (ANTENNA_TYPES.includes(given)) return given;
  if (given.trim() === '' && apexAboveEnd) return 'Inverted V';
  const text = `${given} ${String(fileName ?? '')}`.toLowerCase().replace(/[_-]+/g, ' ');
  for (const [pattern, type] of TYPE_RULES) if (pattern.test(text)) return type;
  return 'Flat Top Dipole';
}

/** The polarization for a description (any case); without one, "Vertical" for a vertical and "Horizontal" otherwise. */
export function normalizePolarization(text, type) {
  const t = String(text ?? '').toLowerCase();
  if (t.includes('circular')) return 'Circular';
  if (/mixed|complex|unknown/.test(t)) return 'Mixed/unknown';
  if (t.includes('vertical')) return 'Vertical';
  if (t.includes('horizontal')) return 'Horizontal';
  return type === 'Vertical' ? 'Vertical' : 'Horizontal';
}

/** The ground-system grade for a description (any case); anything unrecognised is "Fair". */
export function normalizeGround(text) {
  const t = String(text ?? '').toLowerCase();
  if (/excellent|very good/.test(t)) return 'Excellent';
  if (t.includes('good')) return 'Good';
  if (/poor|bad/.test(t)) return 'Poor';
  return 'Fair';
}
