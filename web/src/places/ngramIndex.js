// An n-gram index over the place aliases, built in chunks of records. A normalized query can only
// occur inside an alias if every one of its trigrams occurs in that alias, so the records listed
// under all of them are a superset of the matches, each then checked with the exact alias match.
// Two- and three-character queries (the commonest short ones: "sa", "san", "st") are answered by the
// index alone: besides every bigram and trigram it lists those that begin an alias and the aliases
// that are just one, which are exactly the 100/72/45 tiers of the alias match. N-grams never span
// the "|" between aliases or any character outside the normalized alphabet, because a normalized
// query cannot match across those either. Lookups are in ngramLookup.js.
import { CITY } from './cityFields.js';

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
/** Number of trigram codes. */
const TRIGRAM_COUNT = SYMBOLS * BIGRAMS;
// Edge lists at least this long are put in order by a counting sort rather than a comparison sort.
const COUNTING_SORT_FROM = 4096;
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

/**
 * Scratch arrays for building chunks; reusable across the chunks of one record list. `tally` holds, per
 * posting code, the last record that had it and its count in the chunk side by side, so the one memory
 * line read for a code serves both; `stamp` the last record of each trigram edge code.
 */
export function createBuildScratch() {
  const tally = new Int32Array(2 * NGRAM_SLOTS);
  for (let code = 0; code < NGRAM_SLOTS; code += 1) tally[2 * code] = -1;
  return {
    tally,
    stamp: new Int32Array(ALL_CODES - NGRAM_SLOTS).fill(-1),
    codes: new Uint32Array(1 << 18),
    cursor: new Uint32Array(NGRAM_SLOTS),
    counts: new Uint32Array(TRIGRAM_COUNT + 1),
    starting: new GrowingList(),
    whole: new GrowingList(),
  };
}

/**
 * Appends a posting code of record `id` to codes[count] unless the record already had it, and counts
 * it in the tally; returns the new length of the codes.
 */
function keepCode(tally, codes, count, code, id) {
  const at = 2 * code;
  if (tally[at] === id) return count;
  tally[at] = id;
  tally[at + 1] += 1;
  codes[count] = code;
  return count + 1;
}

/**
 * Reads one alias field of record `id` (local number `local` in its chunk): appends its distinct
 * posting codes to scratch.codes from `count` on (counting them in scratch.tally) and its trigram edges
 * to the two lists; returns the new length of the codes. Kept apart from the chunk builder so the
 * engine optimises this loop once for every chunk.
 */
function scanField(field, id, local, scratch, count, starting, whole) {
  const { tally, codes } = scratch;
  const n = field.length;
  let prev1 = -1;
  let prev2 = -1;
  let aliasStart = 0;
  for (let k = 0; k < n; k += 1) {
    const ch = field.charCodeAt(k);
    const s = ch < 128 ? SYMBOL_OF[ch] : -1;
    if (s < 0) {
      prev1 = -1;
      prev2 = -1;
      if (ch === 124) aliasStart = k + 1; // "|"
      continue;
    }
    if (prev1 >= 0) {
      // The bigram and trigram that end here, each kept once per record (written out: this is the
      // loop the whole build spends its time in).
      const bigram = prev1 * SYMBOLS + s;
      let at = 2 * bigram;
      if (tally[at] !== id) {
        tally[at] = id;
        tally[at + 1] += 1;
        codes[count++] = bigram;
      }
      if (prev2 >= 0) {
        const code = TRIGRAMS + prev2 * BIGRAMS + bigram;
        at = 2 * code;
        if (tally[at] !== id) {
          tally[at] = id;
          tally[at + 1] += 1;
          codes[count++] = code;
        }
      }
      if (k - 2 <= aliasStart) count = aliasEdges(field, k, aliasStart, prev2, bigram, id, local, scratch, count, starting, whole);
    }
    prev2 = prev1;
    prev1 = s;
  }
  return count;
}

/**
 * The codes of an alias's first bigram or first trigram, which ends at position k of the field: the
 * bigram that begins an alias (and is one), or the trigram that begins an alias (and is one), this last
 * listed apart. Returns the new length of the codes.
 */
function aliasEdges(field, k, aliasStart, prev2, bigram, id, local, scratch, count, starting, whole) {
  const { tally, stamp, codes } = scratch;
  const aliasEnds = k + 1 === field.length || field.charCodeAt(k + 1) === 124;
  if (k - 1 === aliasStart) {
    count = keepCode(tally, codes, count, STARTING + bigram, id);
    if (aliasEnds) count = keepCode(tally, codes, count, WHOLE + bigram, id);
  } else if (k - 2 === aliasStart && prev2 >= 0) {
    const trigram = prev2 * BIGRAMS + bigram;
    const code = STARTING_TRIGRAMS - NGRAM_SLOTS + trigram;
    if (stamp[code] !== id) {
      stamp[code] = id;
      starting.push(trigram * 65536 + local);
    }
    const wholeCode = WHOLE_TRIGRAMS - NGRAM_SLOTS + trigram;
    if (aliasEnds && stamp[wholeCode] !== id) {
      stamp[wholeCode] = id;
      whole.push(trigram * 65536 + local);
    }
  }
  return count;
}

/**
 * Adds record `local` to the posting list of each of its kept codes (codes[from…to−1]); `cursor` holds
 * the next free place of each list.
 */
function fillPostings(codes, from, to, postings, cursor, local) {
  for (let p = from; p < to; p += 1) {
    const code = codes[p];
    postings[cursor[code]] = local;
    cursor[code] += 1;
  }
}

/**
 * Builds the index of records start…end−1 (at most MAX_CHUNK_RECORDS) a slice at a time, so a page
 * can spread the work over many short turns: step(count) works through at most `count` more records
 * and returns the finished chunk (see buildNgramChunk) once the last one is done, else null.
 *
 * Each alias field is read once: its distinct posting codes are counted and kept in the scratch list
 * `codes` (record by record, ending at ends[local]), and the trigrams that begin an alias or are one go
 * straight to their lists. When every record is read, the counts become the offsets and a second pass
 * over the kept codes, not over the texts, fills the posting lists.
 */
export function ngramChunkBuilder(records, start, end, scratch = createBuildScratch()) {
  if (end - start > MAX_CHUNK_RECORDS) throw new RangeError('chunk too large');
  const offsets = new Uint32Array(NGRAM_SLOTS + 1);
  const ends = new Uint32Array(end - start);
  const { tally, cursor, starting, whole } = scratch;
  starting.length = 0;
  whole.length = 0;
  let used = 0; // codes kept in scratch.codes so far
  let scanning = true;
  let next = start;
  let postings = null;

  function scan(i) {
    const value = records[i]?.[CITY.PLACE_ALIASES];
    const field = typeof value === 'string' ? value : '';
    // A record has at most five posting codes per character; make room for them first.
    if (used + 5 * field.length > scratch.codes.length) {
      const grown = new Uint32Array(Math.max(2 * scratch.codes.length, used + 5 * field.length));
      grown.set(scratch.codes.subarray(0, used));
      scratch.codes = grown;
    }
    used = scanField(field, i, i - start, scratch, used, starting, whole);
    ends[i - start] = used;
  }

  function fill(local) {
    fillPostings(scratch.codes, local === 0 ? 0 : ends[local - 1], ends[local], postings, cursor, local);
  }

  return {
    step(limit = Infinity) {
      const stop = Math.min(end, next + limit);
      if (scanning) {
        for (; next < stop; next += 1) scan(next);
        if (next < end) return null;
        // Counts to offsets; the tally's counts start again at 0 for the next chunk.
        for (let code = 0; code < NGRAM_SLOTS; code += 1) {
          offsets[code + 1] = offsets[code] + tally[2 * code + 1];
          tally[2 * code + 1] = 0;
        }
        postings = new Uint16Array(offsets[NGRAM_SLOTS]);
        cursor.set(offsets.subarray(0, NGRAM_SLOTS));
        scanning = false;
        next = start;
        return null;
      }
      for (; next < stop; next += 1) fill(next - start);
      if (next < end) return null;
      const { counts } = scratch;
      return { start, end, offsets, postings, startingTrigrams: starting.sorted(counts), wholeTrigrams: whole.sorted(counts) };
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

  /**
   * The entries (trigram × 65536 + local number, pushed in ascending local order) in ascending order,
   * in an array of their own. A long list is put in order by a counting sort on the trigram, which
   * keeps the local numbers in the order pushed; `counts` is scratch of TRIGRAM_COUNT + 1 zeros, left
   * zeroed again.
   */
  sorted(counts) {
    const n = this.length;
    const items = this.items;
    if (n < COUNTING_SORT_FROM) return items.slice(0, n).sort();
    for (let p = 0; p < n; p += 1) counts[(items[p] >>> 16) + 1] += 1;
    for (let t = 0; t < TRIGRAM_COUNT; t += 1) counts[t + 1] += counts[t];
    const out = new Uint32Array(n);
    for (let p = 0; p < n; p += 1) {
      const value = items[p];
      out[counts[value >>> 16]++] = value;
    }
    counts.fill(0);
    return out;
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

