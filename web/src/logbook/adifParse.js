// ADIF files as the log book imports them: every record, field names in upper case as written, empty
// values kept. The scan finds tags "<NAME[:LENGTH[:TYPE]]>" left to right in time linear in the size
// of the file, however many stray "<" it holds. Pure functions.
import { bandFromKHz } from '../integrations/bandEdges.js';

/** Mode select choice of an ADIF MODE, or '' when the mode leaves the select as it is. */
export function adifModeChoice(mode) {
  const m = String(mode ?? '').trim().toUpperCase();
  if (['SSB', 'CW', 'AM', 'FM'].includes(m)) return m;
  if (['DATA', 'FT8', 'FT4', 'JT65'].includes(m)) return 'Digital weak-signal';
  return '';
}

/** The band of a record ("20"): its BAND without the "m", else from FREQ (MHz); '' when neither. */
export function adifRecordBand(record) {
  const band = String(record?.BAND ?? '').trim().replace(/[mM]$/, '').trim();
  if (band) return band;
  const mhz = Number(String(record?.FREQ ?? '').trim());
  return Number.isFinite(mhz) && mhz > 0 ? bandFromKHz(mhz * 1000) : '';
}

// Next occurrence of `ch` at or after `from`, remembered so that the positions of ":" and ">" are each
// searched for once over the whole text.
function finder(text, ch) {
  let at = -2;
  return (from) => {
    if (at !== -1 && at < from) at = text.indexOf(ch, from);
    return at === -1 ? -1 : at;
  };
}

const isDigit = (c) => c >= '0' && c <= '9';

/** The leftmost tag at or after `pos`: {start, end, name, length} (length null when none), or null. */
function nextTag(text, pos, nextColon, nextGreater) {
  while (pos < text.length) {
    const p = text.indexOf('<', pos);
    if (p === -1) return null;
    const colon = nextColon(p + 1);
    const gt = nextGreater(p + 1);
    if (gt === -1) return null;
    const d = colon !== -1 && colon < gt ? colon : gt;
    if (d > p + 1) {
      const name = text.slice(p + 1, d);
      if (d === gt) return { start: p, end: d + 1, name, length: null };
      let k = d + 1;
      while (k < text.length && isDigit(text[k])) k++;
      if (k > d + 1 && k < text.length) {
        const length = Number(text.slice(d + 1, k));
        if (text[k] === '>') return { start: p, end: k + 1, name, length };
        if (text[k] === ':') {
          const g = nextGreater(k + 1);
          if (g > k + 1) return { start: p, end: g + 1, name, length };
        }
      }
      // A data type without a length: ":" and at least one character up to the ">".
      if (gt > d + 1) return { start: p, end: gt + 1, name, length: null };
    }
    pos = d + 1;
  }
  return null;
}

// Index just past `count` characters (code points) from `from`, or the end of the text.
function advanceChars(text, from, count) {
  let i = from;
  for (let n = 0; n < count && i < text.length; n++) i += text.codePointAt(i) > 0xffff ? 2 : 1;
  return i;
}

/**
 * Every record of an ADIF text, as objects of upper-case field names to values. A header ends at
 * <EOH> (its fields are dropped), a record at <EOR> (kept when it has fields); a trailing record
 * without <EOR> counts. A value is the LENGTH characters after its tag; a tag without a length is
 * skipped.
 */
export function parseADIF(text) {
  const t = String(text ?? '');
  const nextColon = finder(t, ':');
  const nextGreater = finder(t, '>');
  const records = [];
  let current = {};
  let pos = 0;
  for (let tag = nextTag(t, pos, nextColon, nextGreater); tag; tag = nextTag(t, pos, nextColon, nextGreater)) {
    pos = tag.end;
    const name = tag.name.toUpperCase();
    if (name === 'EOH') {
      current = {};
    } else if (name === 'EOR') {
      if (Object.keys(current).length > 0) records.push(current);
      current = {};
    } else if (tag.length !== null) {
      const end = advanceChars(t, pos, tag.length);
      current[name] = t.slice(pos, end);
      pos = end;
    }
  }
  if (Object.keys(current).length > 0) records.push(current);
  return records;
}
