// An n-gram index over the place aliases, built in chunks of records. A normalized query can only
// occur inside an alias if every one of its trigrams occurs in that alias, so the records listed
// under all of them are a superset of the matches, each then checked with the exact alias match.
// Two- and three-character queries (the commonest short ones: "sa", "san", "st") are answered by the
// index alone: besides every bigram and trigram it lists those that begin an alias and the aliases
// that are just one, which are exactly the 100/72/45 tiers of the alias match. N-grams never span
// the "|" between aliases or any character outside the normalized alphabet, because a normalized
// query cannot match across those either. Lookups are in ngramLookup.js.
import { CITY, cityText } from './cityFields.js';

/** Symbols of the normalized alphabet: a–z, 0–9 and the space. */
export const SYMBOLS = 37;
/** Number of bigram codes (symbol × 37 + symbol). */
export const BIGRAMS = SYMBOLS * SYMBOLS;
// Code ranges of the posting lists: a bigram anywhere, a bigram that begins an alias, an alias that
// is just a bigram, then every trigram.
/** Start of the codes of bigrams that begin an alias. */
export const STARTING = BIGRAMS;
/** Start of the codes of aliases that are exactly a bigram. */
export const WHOLE = 2 * BIGRAMS;
/** Start of the trigram codes. */
export const TRIGRAMS = 3 * BIGRAMS;
/** Number of posting-list codes. */
export const NGRAM_SLOTS = TRIGRAMS + SYMBOLS * BIGRAMS;
// Trigrams that begin an alias, and aliases that are just a trigram, are kept apart in sorted lists
// (trigram << 16 | local record number); their codes come after the posting-list codes while building.
const STARTING_TRIGRAMS = NGRAM_SLOTS;
const WHOLE_TRIGRAMS = NGRAM_SLOTS + SYMBOLS * BIGRAMS;
const ALL_CODES = WHOLE_TRIGRAMS + SYMBOLS * BIGRAMS;
/** Most records in one chunk: local record numbers are stored as 16-bit values. */
export const MAX_CHUNK_RECORDS = 65536;

const SYMBOL_OF = new Int8Array(128).fill(-1);
for (let c = 0; c < 26; c += 1) SYMBOL_OF[97 + c] = c;
for (let d = 0; d < 10; d += 1) SYMBOL_OF[48 + d] = 26 + d;
SYMBOL_OF[32] = 36;

/** The symbol number (0–36) of character k of a text, or −1 outside the normalized alphabet. */
export function symbolAt(text, k) {
  const ch = text.charCodeAt(k);
  return ch < 128 ? SYMBOL_OF[ch] : -1;
}

function visitOnce(code, id, stamp, visit) {
  if (stamp[code] !== id) {
    stamp[code] = id;
    visit(code);
  }
}

/**
 * Calls visit(code) once for every distinct n-gram code of an alias field (stamp[code] is set to id
 * to skip repeats); used by both build passes.
 */
function eachNgram(field, id, stamp, visit) {
  let prev1 = -1;
  let prev2 = -1;
  let aliasStart = 0;
  for (let k = 0; k < field.length; k += 1) {
    const s = symbolAt(field, k);
    if (s < 0) {
      prev1 = -1;
      prev2 = -1;
      if (field.charCodeAt(k) === 124) aliasStart = k + 1; // "|"
      continue;
    }
    if (prev1 >= 0) {
      const bigram = prev1 * SYMBOLS + s;
      visitOnce(bigram, id, stamp, visit);
      if (k - 1 === aliasStart) {
        visitOnce(STARTING + bigram, id, stamp, visit);
        if (k + 1 === field.length || field.charCodeAt(k + 1) === 124) visitOnce(WHOLE + bigram, id, stamp, visit);
      }
      if (prev2 >= 0) {
        const trigram = prev2 * BIGRAMS + bigram;
        visitOnce(TRIGRAMS + trigram, id, stamp, visit);
        if (k - 2 === aliasStart) {
          visitOnce(STARTING_TRIGRAMS + trigram, id, stamp, visit);
          if (k + 1 === field.length || field.charCodeAt(k + 1) === 124) visitOnce(WHOLE_TRIGRAMS + trigram, id, stamp, visit);
        }
      }
    }
    prev2 = prev1;
    prev1 = s;
  }
}

/** Scratch arrays for building chunks; reusable across the chunks of one record list. */
export function createBuildScratch() {
  return { countStamp: new Int32Array(ALL_CODES).fill(-1), fillStamp: new Int32Array(ALL_CODES).fill(-1) };
}

/**
 * Builds the index of records start…end−1 (at most MAX_CHUNK_RECORDS) a slice at a time, so a page
 * can spread the work over many short turns: step(count) works through at most `count` more records
 * and returns the finished chunk (see buildNgramChunk) once the last one is done, else null.
 */
export function ngramChunkBuilder(records, start, end, scratch = createBuildScratch()) {
  if (end - start > MAX_CHUNK_RECORDS) throw new RangeError('chunk too large');
  const offsets = new Uint32Array(NGRAM_SLOTS + 1);
  const edges = { starting: new GrowingList(), whole: new GrowingList() };
  let counting = true;
  let next = start;
  let postings = null;
  let cursor = null;
  let local = 0;
  const count = (code) => {
    if (code < NGRAM_SLOTS) offsets[code + 1] += 1;
  };
  const fill = (code) => {
    if (code < NGRAM_SLOTS) {
      postings[cursor[code]] = local;
      cursor[code] += 1;
    } else if (code < WHOLE_TRIGRAMS) {
      edges.starting.push((code - STARTING_TRIGRAMS) * 65536 + local);
    } else {
      edges.whole.push((code - WHOLE_TRIGRAMS) * 65536 + local);
    }
  };
  return {
    step(limit = Infinity) {
      const stop = Math.min(end, next + limit);
      if (counting) {
        for (; next < stop; next += 1) eachNgram(cityText(records[next], CITY.PLACE_ALIASES), next, scratch.countStamp, count);
        if (next < end) return null;
        for (let code = 0; code < NGRAM_SLOTS; code += 1) offsets[code + 1] += offsets[code];
        postings = new Uint16Array(offsets[NGRAM_SLOTS]);
        cursor = offsets.slice(0, NGRAM_SLOTS);
        counting = false;
        next = start;
        return null;
      }
      for (; next < stop; next += 1) {
        local = next - start;
        eachNgram(cityText(records[next], CITY.PLACE_ALIASES), next, scratch.fillStamp, fill);
      }
      if (next < end) return null;
      return { start, end, offsets, postings, startingTrigrams: edges.starting.sorted(), wholeTrigrams: edges.whole.sorted() };
    },
  };
}

/** A growable list of unsigned 32-bit numbers. */
class GrowingList {
  constructor() {
    this.items = new Uint32Array(1024);
    this.length = 0;
  }

  push(value) {
    if (this.length === this.items.length) {
      const grown = new Uint32Array(this.items.length * 2);
      grown.set(this.items);
      this.items = grown;
    }
    this.items[this.length] = value;
    this.length += 1;
  }

  /** The numbers in ascending order, in an array of their own. */
  sorted() {
    return this.items.slice(0, this.length).sort();
  }
}

/**
 * Index of records start…end−1 (at most MAX_CHUNK_RECORDS) in one go: {start, end, offsets,
 * postings, startingTrigrams, wholeTrigrams}. postings[offsets[code] … offsets[code+1]−1] are the
 * local numbers (record − start) of the records whose place aliases hold n-gram `code`, ascending;
 * the two trigram lists hold trigram × 65536 + local number, sorted, for trigrams that begin an alias
 * and aliases that are just a trigram.
 */
export function buildNgramChunk(records, start, end, scratch = createBuildScratch()) {
  const builder = ngramChunkBuilder(records, start, end, scratch);
  let chunk = null;
  while (!chunk) chunk = builder.step();
  return chunk;
}

