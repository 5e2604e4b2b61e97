// The header's clock: UTC time, UTC date and the local date and time, once a second.
import { setText } from '../core/dom.js';

// The local date and time formats, made once per locale and offset from UTC: toLocaleDateString with
// options builds a new formatter at every call, which the clock would pay every second. A formatter
// keeps the time zone it was made in; the offset in the key gives a new one when the computer's time
// zone changes while the page is open (and at a daylight-saving change, which needs none but costs one).
const formats = new Map();
function localFormats(locale, d) {
  const key = `${locale ?? ''}|${d.getTimezoneOffset()}`;
  if (!formats.has(key)) {
    formats.set(key, {
      date: new Intl.DateTimeFormat(locale, { year: 'numeric', month: 'short', day: 'numeric' }),
      time: new Intl.DateTimeFormat(locale, { hour: 'numeric', minute: '2-digit' }),
    });
  }
  return formats.get(key);
}

/** Clock texts for an instant (ms): {utc "{HH:MM:SS} Z", date "UTC date {YYYY-MM-DD}", local "Local {date} · {time}"}. */
export function clockTexts(ms, locale = undefined) {
  const d = new Date(ms);
  const iso = d.toISOString();
  const { date, time } = localFormats(locale, d);
  const localDate = date.format(d);
  const localTime = time.format(d);
  return { utc: `${iso.slice(11, 19)} Z`, date: `UTC date ${iso.slice(0, 10)}`, local: `Local ${localDate} · ${localTime}` };
}

/** Shows the current time in the header's clock. */
export function updateV120Clock(ms = Date.now()) {
  const t = clockTexts(ms);
  setText('v120UtcClock', t.utc);
  setText('v120UtcDate', t.date);
  setText('v120LocalDate', t.local);
}

let timer = 0;

/**
 * Starts the clock: shown in the task after start-up, then at the start of every second. The first
 * local-date text loads the browser's date-formatting data (some 20-30 ms), which would otherwise hold
 * back the moment the page is ready.
 */
export function startV120Clock() {
  if (timer) return;
  const next = () => {
    updateV120Clock();
    timer = setTimeout(next, 1000 - (Date.now() % 1000) + 5);
  };
  timer = setTimeout(next, 0);
}
