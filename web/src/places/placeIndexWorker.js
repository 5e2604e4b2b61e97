// The place index built away from the page: a worker reads its own copy of the place database file and
// sends back each chunk of the n-gram index as it is finished, its arrays handed over without a copy.
// The page's search scans whatever chunk has not arrived yet, so answers are the same at every moment.
// Bundled on its own by web/build.mjs and carried inside app.js as text (placeSearch.js starts it).
import { createBuildScratch, buildNgramChunk } from './ngramIndex.js';
import { decodePlaceDatabase } from './placeFormat.js';

/**
 * Answers one request {bytes, chunkRecords}: post({c, chunk}, transfer) for every chunk in order, then
 * post({done, records}); post({failed}) when the file cannot be read.
 */
export function buildIndexChunks({ bytes, chunkRecords }, post) {
  try {
    const { records } = decodePlaceDatabase(bytes);
    const scratch = createBuildScratch();
    for (let c = 0, start = 0; start < records.length; c += 1, start += chunkRecords) {
      const chunk = buildNgramChunk(records, start, Math.min(records.length, start + chunkRecords), scratch);
      const arrays = [chunk.offsets, chunk.postings, chunk.startingTrigrams, chunk.wholeTrigrams];
      post({ c, chunk }, arrays.map((a) => a.buffer));
    }
    post({ done: true, records: records.length }, []);
  } catch (err) {
    post({ failed: String(err?.message ?? err) }, []);
  }
}

// Inside a worker, the request arrives as its one message; imported anywhere else, this only exports.
if (typeof globalThis.WorkerGlobalScope === 'function' && globalThis instanceof globalThis.WorkerGlobalScope) {
  globalThis.onmessage = ({ data }) => buildIndexChunks(data, (message, transfer) => globalThis.postMessage(message, transfer));
}
