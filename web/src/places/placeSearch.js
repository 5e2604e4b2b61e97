// The offline place search of the page: the same ranking as the plain scan (searchReference.js), but
// over an n-gram index so that a search takes milliseconds instead of a scan of every record per
// variant. The index is built in chunks after start-up; until a chunk is built, its records are
// scanned, so results are the same at every moment.
import { CITY, cityPopulation, cityRecords, cityText } from './cityFields.js';
import { createIdentityTable } from './identityTable.js';
import { createBuildScratch, ngramChunkBuilder } from './ngramIndex.js';
import { MatchList, chunkCandidates, chunkShortMatches, queryNgrams } from './ngramLookup.js';
import { pipeMatchScore } from './pipeMatchScore.js';
import { asCandidates, compareCandidates, populationBonus, qualifierPoints, searchLimit, totalScore } from './placeScore.js';
import { createFieldNumbering, fieldMatcher } from './qualifierMatch.js';
import { queryVariants } from './queryVariants.js';

/** Records per index chunk (local record numbers are 16-bit; more chunks cost more offset tables). */
const CHUNK_RECORDS = 8192;
/** Records worked through between two looks at the clock while building. */
const BUILD_SLICE = 256;
/** Milliseconds of index building per timer turn on the page: short enough to go unnoticed. */
const BUILD_TURN_MS = 8;

/**
 * Inserts an entry into `top` (kept in ranking order, at most `limit` long) when it ranks high enough.
 * Most searches for a short text match thousands of places and only the first 30 are wanted, so
 * they are picked out rather than all sorted.
 */
function offerTop(top, entry, limit) {
  if (top.length === limit && compareCandidates(entry, top[limit - 1]) >= 0) return;
  let lo = 0;
  let hi = top.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (compareCandidates(entry, top[mid]) < 0) hi = mid;
    else lo = mid + 1;
  }
  top.splice(lo, 0, entry);
  if (top.length > limit) top.pop();
}

/**
 * A search over one record list: {records, search(text, limit), buildFor(ms), progress()}. Nothing is
 * indexed until buildFor is called; until then, and for every part not yet built, records are scanned.
 */
export function createPlaceSearch(records, { chunkRecords = CHUNK_RECORDS } = {}) {
  const list = Array.isArray(records) ? records : [];
  const n = list.length;
  const chunkCount = Math.ceil(n / chunkRecords);
  const chunks = new Array(chunkCount).fill(null);
  const marks = { array: new Uint32Array(Math.min(chunkRecords, n || 1)), generation: 0 };
  // Per record, filled on first need: its place identity as a small number (the first record number
  // seen with that identity), its population bonus, and the numbers of its division and country
  // alias texts.
  const groupOf = new Int32Array(n).fill(-1);
  const groups = createIdentityTable(list);
  const bonusOf = new Float64Array(n).fill(-1);
  const divisions = createFieldNumbering(list, CITY.DIVISION_ALIASES);
  const countries = createFieldNumbering(list, CITY.COUNTRY_ALIASES);
  // Best score and record per identity during one search; `touched` lists what to read and reset.
  const bestScore = new Float64Array(n);
  const bestIndex = new Int32Array(n);
  const touched = new Int32Array(n);
  let scratch = null;
  let built = 0;
  let buildMs = 0;
  let longestTurnMs = 0;

  function group(i) {
    let g = groupOf[i];
    if (g < 0) {
      g = groups.find(i);
      groupOf[i] = g;
    }
    return g;
  }

  function bonus(i) {
    if (bonusOf[i] < 0) bonusOf[i] = populationBonus(cityPopulation(list[i]));
    return bonusOf[i];
  }

  function scanRange(place, from, to, out) {
    for (let i = from; i < to; i += 1) {
      const field = cityText(list[i], CITY.PLACE_ALIASES);
      if (!field.includes(place)) continue;
      const score = pipeMatchScore(field, place);
      if (score) out.push(i, score);
    }
  }

  /** The records whose place aliases match `place`, with their alias-match scores (a MatchList). */
  function placeMatches(place) {
    const out = new MatchList();
    const query = queryNgrams(place);
    for (let c = 0; c < chunkCount; c += 1) {
      const chunk = chunks[c];
      if (!chunk || !query) {
        scanRange(place, c * chunkRecords, Math.min(n, (c + 1) * chunkRecords), out);
      } else if (query.trigrams) {
        for (const local of chunkCandidates(chunk, query.trigrams, marks)) {
          const i = chunk.start + local;
          const score = pipeMatchScore(cityText(list[i], CITY.PLACE_ALIASES), place);
          if (score) out.push(i, score);
        }
      } else {
        chunkShortMatches(chunk, query.short, marks, out);
      }
    }
    return out;
  }

  function search(text, limit = 30) {
    const wanted = searchLimit(limit);
    if (n === 0 || wanted === 0) return [];
    let touchedCount = 0;
    const byPlace = new Map();
    const matchers = new Map();
    const matcher = (numbering, query) => {
      const key = numbering === divisions ? `d${query}` : `c${query}`;
      if (!matchers.has(key)) matchers.set(key, fieldMatcher(numbering, query));
      return matchers.get(key);
    };
    try {
      for (const variant of queryVariants(text)) {
        const [place, q1, q2] = variant;
        let matches = byPlace.get(place);
        if (!matches) {
          matches = placeMatches(place);
          byPlace.set(place, matches);
        }
        const division = q1 ? matcher(divisions, q1) : null;
        const country = q1 ? matcher(countries, q2 || q1) : null;
        for (let k = 0; k < matches.length; k += 1) {
          const i = matches.index[k];
          const qualifiers = q1 ? qualifierPoints(variant, division.score(i), country.score(i)) : 0;
          const score = totalScore(matches.score[k], qualifiers, bonus(i));
          if (!score) continue;
          // The same rule as keepBest: a higher score wins, a tie goes to the earlier record.
          const g = group(i);
          const held = bestScore[g];
          if (held === 0) touched[touchedCount++] = g;
          if (score > held || (score === held && i < bestIndex[g])) {
            bestScore[g] = score;
            bestIndex[g] = i;
          }
        }
      }
      const top = [];
      for (let t = 0; t < touchedCount; t += 1) {
        const g = touched[t];
        const score = bestScore[g];
        if (top.length === wanted && score < top[wanted - 1].score) continue;
        offerTop(top, { record: list[bestIndex[g]], index: bestIndex[g], score }, wanted);
      }
      return asCandidates(top);
    } finally {
      // The per-identity table must be clean for the next search, whatever happened in this one.
      for (let t = 0; t < touchedCount; t += 1) bestScore[touched[t]] = 0;
    }
  }

  let builder = null;
  let prepared = 0; // records whose identity, bonus and field numbers are worked out, in order

  /** Works on the next part of the index: a slice of record details, or of the next chunk. */
  function buildSlice() {
    const c = chunks.indexOf(null);
    const from = c * chunkRecords;
    const to = Math.min(n, from + chunkRecords);
    if (prepared < to) {
      const stop = Math.min(to, Math.max(prepared, from) + BUILD_SLICE);
      for (let i = Math.max(prepared, from); i < stop; i += 1) {
        group(i);
        bonus(i);
        divisions.number(i);
        countries.number(i);
      }
      prepared = stop;
      return;
    }
    scratch ??= createBuildScratch();
    builder ??= ngramChunkBuilder(list, from, to, scratch);
    const chunk = builder.step(BUILD_SLICE);
    if (chunk) {
      chunks[c] = chunk;
      builder = null;
      built += 1;
      if (built === chunkCount) scratch = null;
    }
  }

  /**
   * Builds the index for about `budgetMs` milliseconds (all of it by default); returns true while
   * parts remain.
   */
  function buildFor(budgetMs = Infinity) {
    const t0 = performance.now();
    while (built < chunkCount) {
      buildSlice();
      if (performance.now() - t0 >= budgetMs) break;
    }
    const ms = performance.now() - t0;
    buildMs += ms;
    longestTurnMs = Math.max(longestTurnMs, ms);
    return built < chunkCount;
  }

  /** Takes chunk `c` built elsewhere (a worker over the same records); false when it does not fit. */
  function adoptChunk(c, chunk) {
    if (!(c >= 0 && c < chunkCount) || chunks[c] || chunk?.start !== c * chunkRecords || chunk.end !== Math.min(n, (c + 1) * chunkRecords)) return false;
    chunks[c] = chunk;
    built += 1;
    return true;
  }

  return {
    records: list,
    search,
    buildFor,
    adoptChunk,
    /** {chunks, built, buildMs, longestTurnMs}: how far the index is, and milliseconds spent on it. */
    progress: () => ({ chunks: chunkCount, built, buildMs, longestTurnMs }),
  };
}

let pageSearch = null;
let scheduledSearch = null;
let turnChannel = null;
const turnQueue = [];

/**
 * Runs fn in a task of its own after whatever is queued now (input included). In a page this is a
 * message to itself: timers nested this deep are held back to 4 ms each, which would leave the page
 * idle for a third of the index build. Without a page (Node) it is a plain timer.
 */
function nextTurn(fn) {
  if (typeof MessageChannel !== 'function' || typeof document === 'undefined') {
    setTimeout(fn, 0);
    return;
  }
  if (!turnChannel) {
    turnChannel = new MessageChannel();
    turnChannel.port1.onmessage = () => turnQueue.shift()?.();
  }
  turnQueue.push(fn);
  turnChannel.port2.postMessage(null);
}

/** The search over the page's database, made again when the database object changed. */
function pageSearchOf(records) {
  if (!pageSearch || pageSearch.records !== records) pageSearch = createPlaceSearch(records);
  return pageSearch;
}

/**
 * Ranked candidates {record, score} (score in points) for a place text in the page's offline
 * database, at most `limit`; none when the database is missing or empty or the text is empty.
 */
export function searchOfflineCities(text, limit = 30) {
  const records = cityRecords();
  if (records.length === 0) return [];
  return pageSearchOf(records).search(text, limit);
}

function markIndexDone(search, worker) {
  try {
    performance.mark('lumivar-place-index', { detail: { ...search.progress(), worker } });
  } catch {
    // Only a measurement aid; older engines without mark details simply go without.
  }
}

/** Builds the index on the page a few milliseconds per task, so the page stays responsive while it grows. */
function buildInTurns(search) {
  const step = () => {
    if (search !== pageSearch) return;
    if (search.buildFor(BUILD_TURN_MS)) nextTurn(step);
    else markIndexDone(search, false);
  };
  nextTurn(step);
}

/**
 * Builds the index in a worker from the database file's bytes (placeIndexWorker.js, carried as text
 * in the bundle); calls fallBack() when no worker can be had or it fails. Returns nothing.
 */
function buildInWorker(search, bytes, fallBack) {
  const source = globalThis.__LUMIVAR_PLACE_INDEX_WORKER__;
  let worker;
  let url;
  try {
    if (typeof source !== 'string' || !bytes || typeof Worker !== 'function') throw new Error('no worker');
    url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
    worker = new Worker(url);
  } catch {
    if (url) URL.revokeObjectURL(url);
    fallBack();
    return;
  }
  const end = (failed) => {
    worker.terminate();
    URL.revokeObjectURL(url);
    if (failed) fallBack();
  };
  worker.onmessage = ({ data }) => {
    if (data?.chunk) {
      search.adoptChunk(data.c, data.chunk);
    } else if (data?.done) {
      end(search.progress().built < search.progress().chunks);
      if (search.progress().built === search.progress().chunks) markIndexDone(search, true);
    } else {
      end(true);
    }
  };
  worker.onerror = () => end(true);
  worker.postMessage({ bytes, chunkRecords: CHUNK_RECORDS }, [bytes.buffer]);
}

/**
 * Builds the page's index once the database is in: in a worker from `bytes` (the database file) when
 * the page can start one, else on the page a few milliseconds per task. Until a part is built its
 * records are scanned. When done, leaves a performance mark "lumivar-place-index" with its progress()
 * (and whether a worker built it) for measurement.
 */
export function schedulePlaceIndexBuild(bytes = null) {
  const records = cityRecords();
  if (records.length === 0) return;
  const search = pageSearchOf(records);
  if (scheduledSearch === search) return;
  scheduledSearch = search;
  buildInWorker(search, bytes, () => buildInTurns(search));
}
