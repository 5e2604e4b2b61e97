// The optional alert for a heard station worth turning the beam for: a new country, or a call on the
// operator's watch list. Each call alerts once per page session; the row is highlighted and, when the
// operator asked for it, a short tone sounds.

const alerted = new Set();
let audio = null;

/** The watch list's calls from the operator's text (blanks, commas or line breaks between them). */
export function watchCalls(text) {
  return new Set(String(text ?? '').toUpperCase().split(/[\s,;]+/).filter(Boolean));
}

/** True when a heard row deserves the alert: a new country (when asked for) or a watched call, once per call. */
export function shouldAlert(row, { newCountry = true, watch = new Set() } = {}) {
  const wanted = (newCountry && row.mark === 'new-country') || watch.has(row.call);
  if (!wanted || alerted.has(row.call)) return false;
  alerted.add(row.call);
  return true;
}

/** Tests only. */
export function resetAlerts() {
  alerted.clear();
}

/** A short two-note tone; silently nothing where the page may not play sound. */
export function playAlertTone() {
  try {
    const Ctx = globalThis.AudioContext || globalThis.webkitAudioContext;
    if (!Ctx) return;
    audio = audio ?? new Ctx();
    const now = audio.currentTime;
    for (const [at, hz] of [[0, 880], [0.18, 1320]]) {
      const osc = audio.createOscillator();
      const gain = audio.createGain();
      osc.frequency.value = hz;
      gain.gain.setValueAtTime(0.0001, now + at);
      gain.gain.exponentialRampToValueAtTime(0.2, now + at + 0.02);
      gain.gain.exponentialRampToValueAtTime(0.0001, now + at + 0.16);
      osc.connect(gain).connect(audio.destination);
      osc.start(now + at);
      osc.stop(now + at + 0.17);
    }
  } catch (err) {
    console.warn('Alert tone unavailable:', err);
  }
}
