// Qualifier matching for the indexed search. Division and country alias fields repeat across
// thousands of records ("texas|tx" on every Texan place), so each distinct field text is numbered
// once, and within one search its match against a qualifier is worked out once. The search loop then
// reads typed arrays only and never touches the records themselves, which is what keeps a search
// for "la paz bolivia" (every place with "la" in a name) fast.
import { cityText } from './cityFields.js';
import { pipeMatchScore } from './pipeMatchScore.js';

/**
 * Numbers the distinct texts of one alias field over a record list: {number(i)} is record i's number
 * (assigned on first use), {texts} the text of each number.
 */
export function createFieldNumbering(records, fieldIndex) {
  const ids = new Int32Array(records.length).fill(-1);
  const byText = new Map();
  const texts = [];
  // Records come grouped by country, so the text of the last record asked about is very often the
  // text of this one too: a comparison is far cheaper than a map look-up.
  let lastText = null;
  let lastId = -1;
  return {
    texts,
    number(i) {
      let id = ids[i];
      if (id < 0) {
        const text = cityText(records[i], fieldIndex);
        if (text === lastText) {
          id = lastId;
        } else {
          id = byText.get(text);
          if (id === undefined) {
            id = texts.length;
            byText.set(text, id);
            texts.push(text);
          }
          lastText = text;
          lastId = id;
        }
        ids[i] = id;
      }
      return id;
    },
  };
}

/**
 * Alias-match scores of one query against the numbered texts of a field, worked out on first use:
 * {score(i)} = pipeMatchScore(field text of record i, query).
 */
export function fieldMatcher(numbering, query) {
  let memo = new Uint8Array(Math.max(64, numbering.texts.length)); // score + 1; 0 = not yet
  return {
    score(i) {
      const id = numbering.number(i);
      if (id >= memo.length) {
        const grown = new Uint8Array(id * 2 + 1);
        grown.set(memo);
        memo = grown;
      }
      let stored = memo[id];
      if (stored === 0) {
        stored = pipeMatchScore(numbering.texts[id], query) + 1;
        memo[id] = stored;
      }
      return stored - 1;
    },
  };
}
