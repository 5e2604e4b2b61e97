// The analysis instant: a UTC date-time field the operator can set, lock across restarts, or reset to
// now.
import { $, fieldValue, setFieldValue } from '../core/dom.js';
import { FIELD_RANGES, FieldError, checkField } from '../core/fieldRanges.js';

const FIVE_MINUTES_MS = 5 * 60 * 1000;
const FIELD_PATTERN = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})(?::\d{2}(?:\.\d{1,3})?)?$/;

/** An instant (epoch ms) as "YYYY-MM-DDTHH:MM" in UTC, rounded down to a whole 5 minutes. */
export function formatFieldTime(ms) {
  const rounded = Math.floor(ms / FIVE_MINUTES_MS) * FIVE_MINUTES_MS;
  return new Date(rounded).toISOString().slice(0, 16);
}

/**
 * Reads "YYYY-MM-DDTHH:MM" (seconds, when present, are dropped) as a UTC instant in epoch ms; NaN when the
 * text is not such a date-time or names a day that does not exist.
 */
export function parseFieldTime(text) {
  const m = FIELD_PATTERN.exec(String(text ?? '').trim());
  if (!m) return NaN;
  const [y, mo, d, h, mi] = m.slice(1).map(Number);
  if (mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59) return NaN;
  // Date.UTC reads years 0–99 as 1900–1999; set the year itself so "0050" stays the year 50.
  const date = new Date(Date.UTC(2000, mo - 1, d, h, mi, 0));
  date.setUTCFullYear(y, mo - 1, d);
  const ms = date.getTime();
  // 31 April rolls over into May; refuse such days instead.
  return date.getUTCDate() === d ? ms : NaN;
}

/** Puts the current UTC time, rounded down to 5 minutes, into the analysis date-time field. */
export function setUTCNow(nowMs = Date.now()) {
  setFieldValue('dateTimeInput', formatFieldTime(nowMs));
}

/** The analysis instant from the date-time field as a Date; an empty or unreadable field gives now. */
export function getDateUTC(nowMs = Date.now()) {
  const ms = parseFieldTime(fieldValue('dateTimeInput'));
  return new Date(Number.isNaN(ms) ? nowMs : ms);
}

/**
 * Why an analysis instant (epoch ms) is outside the years the model is meant for, or ''. The sun's
 * position and the solar indices are good for 1950–2050; outside it the results would be invented.
 */
export function analysisYearProblem(ms) {
  const year = new Date(ms).getUTCFullYear();
  if (checkField('analysis_year', year).ok) return '';
  const { min, max } = FIELD_RANGES.analysis_year;
  return `Analysis year ${String(year).padStart(4, '0')} is outside ${min}–${max}, the years the model's sun position and solar indices hold for.`;
}

/**
 * The analysis instant for a calculation. A field that does not read as a date-time runs for the current
 * UTC minute, as getDateUTC does, but the field is then set to that minute so that what it shows is
 * what the results were calculated for. A readable date outside the model's years throws a FieldError.
 * Returns {instant (Date), replaced (the unreadable text, or null)}.
 */
export function takeAnalysisTime(nowMs = Date.now()) {
  const text = fieldValue('dateTimeInput');
  const ms = parseFieldTime(text);
  if (!Number.isNaN(ms)) {
    const problem = analysisYearProblem(ms);
    $('dateTimeInput')?.classList.toggle('invalid', Boolean(problem));
    if (problem) throw new FieldError('dateTimeInput', problem);
    return { instant: new Date(ms), replaced: null };
  }
  const minute = Math.floor(nowMs / 60000) * 60000;
  setFieldValue('dateTimeInput', new Date(minute).toISOString().slice(0, 16));
  return { instant: new Date(minute), replaced: text.trim() };
}

/** The status sentence after a calculation that replaced an unreadable analysis time. */
export function replacedTimeNote(replaced, instant) {
  const shown = replaced ? `“${replaced}”` : 'An empty analysis time';
  return `${replaced ? `Analysis time ${shown} is not a date` : shown}; calculated for the current UTC time ${instant.toISOString().slice(0, 16).replace('T', ' ')} instead.`;
}
