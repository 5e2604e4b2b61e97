// Place identities for the search: records at the same spot in the same division of the same country
// count as one place. Making the identity text of every record is slow, so records are first hashed by
// a number made from their coordinates, in an open-addressing table of typed arrays (no per-record
// allocation), and the texts are compared only between records that share that number.
import { CITY, cityIdentity } from './cityFields.js';

const EMPTY = -1;

/**
 * The identity table of a record list: find(i) is the number of the first record passed to find() that
 * has record i's identity (i itself when none had), the same number for every record of that identity.
 */
export function createIdentityTable(records) {
  const n = records.length;
  let size = 16;
  while (size < 1.5 * n) size *= 2;
  const mask = size - 1;
  const slots = new Int32Array(size).fill(EMPTY);
  const keys = new Float64Array(size);
  const scratch = new Float64Array(1);
  const scratchBits = new Uint32Array(scratch.buffer);
  // Records whose coordinates are not numbers are rare; they are keyed by their identity text.
  const odd = new Map();

  function hash(key) {
    scratch[0] = key;
    let h = Math.imul(scratchBits[0] ^ Math.imul(scratchBits[1], 0x9e3779b1), 0x85ebca6b);
    h ^= h >>> 15;
    return h & mask;
  }

  return {
    find(i) {
      const record = records[i];
      const lat = record?.[CITY.LATITUDE];
      const lon = record?.[CITY.LONGITUDE];
      // "+ 0" makes −0 and +0 one key, as a Map would.
      const key = typeof lat === 'number' && typeof lon === 'number' ? lat * 360.5 + lon + 0 : NaN;
      if (Number.isNaN(key)) {
        const identity = cityIdentity(record);
        if (!odd.has(identity)) odd.set(identity, i);
        return odd.get(identity);
      }
      let identity = null;
      for (let slot = hash(key); ; slot = (slot + 1) & mask) {
        const held = slots[slot];
        if (held === EMPTY) {
          slots[slot] = i;
          keys[slot] = key;
          return i;
        }
        if (keys[slot] === key) {
          identity ??= cityIdentity(record);
          if (cityIdentity(records[held]) === identity) return held;
        }
      }
    },
  };
}
