// The offline place database as a binary file (places.bin): typed-array columns and string sections
// the page reads without compiling any script. Records come back as the same 12-value lists the search
// has always used (cityFields.js), value for value.
//
// Layout, little-endian, every section starting on a 4-byte boundary:
//   header (32 bytes): magic "LVPLACES", u32 version, u32 records, u32 table bytes, u32 name bytes,
//                      u32 alias bytes, u32 checksum of everything after the header
//   columns:           i32 latitude ×1e5, i32 longitude ×1e5, u32 population, u16 place-alias length,
//                      u16 division number, u8 name length, u8 ASCII-name length (0: same as the name),
//                      u8 country number
//   tables:            UTF-8 JSON {source, license, snapshot, countries: [[code, name, aliases]],
//                      divisions: [[name, code, aliases]]}
//   names:             UTF-8, each record's name then its ASCII name when that differs
//   aliases:           ASCII, each record's place aliases
// Lengths of names are in UTF-16 code units (JavaScript string length), so the decoded text is cut
// into fields without scanning it. The checksum turns a damaged or truncated file into "no places"
// rather than wrong ones.

/** The file's first eight bytes. */
export const PLACE_MAGIC = 'LVPLACES';
/** Format version this page reads; a file of another version is refused. */
export const PLACE_FORMAT_VERSION = 1;
/** Bytes before the first column. */
export const PLACE_HEADER_BYTES = 32;
/** Bytes per record across all columns. */
export const PLACE_COLUMN_BYTES = 4 + 4 + 4 + 2 + 2 + 1 + 1 + 1;

/** Rounds up to a multiple of 4. */
export function pad4(n) {
  return (n + 3) & ~3;
}

/**
 * Byte offsets of every section for `records` records and the given section sizes; `end` is the
 * file's length.
 */
export function placeLayout(records, tableBytes, nameBytes, aliasBytes) {
  const at = { latitude: PLACE_HEADER_BYTES };
  at.longitude = at.latitude + 4 * records;
  at.population = at.longitude + 4 * records;
  at.aliasLength = at.population + 4 * records;
  at.division = at.aliasLength + 2 * records;
  at.nameLength = pad4(at.division + 2 * records);
  at.asciiLength = at.nameLength + records;
  at.country = at.asciiLength + records;
  at.tables = pad4(at.country + records);
  at.names = pad4(at.tables + tableBytes);
  at.aliases = pad4(at.names + nameBytes);
  at.end = pad4(at.aliases + aliasBytes);
  return at;
}

/**
 * Checksum of bytes[from…end) (end − from a multiple of 4), read as 32-bit words: FNV-1a over words.
 * Each step is a bijection of the running value, so any one changed word changes the result.
 */
export function placeChecksum(bytes, from, end) {
  const words = new Uint32Array(bytes.buffer, bytes.byteOffset + from, (end - from) >> 2);
  let h = 0x811c9dc5;
  for (let i = 0; i < words.length; i += 1) h = Math.imul(h ^ words[i], 0x01000193);
  return h >>> 0;
}

/** Thrown for a file this page cannot read; the page then has no offline places. */
export class PlaceFormatError extends Error {}

function fail(message) {
  throw new PlaceFormatError(`places.bin: ${message}`);
}

/** The bytes as a Uint8Array that starts on a 4-byte boundary of its buffer (copied when it does not). */
function aligned(input) {
  const bytes = input instanceof Uint8Array ? input : new Uint8Array(input);
  // A copy through the constructor: a Node Buffer's own slice() would be another view of the same bytes.
  return bytes.byteOffset % 4 === 0 ? bytes : new Uint8Array(bytes);
}

function readHeader(bytes) {
  if (bytes.length < PLACE_HEADER_BYTES) fail('truncated header');
  for (let k = 0; k < PLACE_MAGIC.length; k += 1) {
    if (bytes[k] !== PLACE_MAGIC.charCodeAt(k)) fail('not a place database');
  }
  const view = new DataView(bytes.buffer, bytes.byteOffset, PLACE_HEADER_BYTES);
  const u32 = (at) => view.getUint32(at, true);
  const version = u32(8);
  if (version !== PLACE_FORMAT_VERSION) fail(`format version ${version}, expected ${PLACE_FORMAT_VERSION}`);
  return { records: u32(12), tableBytes: u32(16), nameBytes: u32(20), aliasBytes: u32(24), checksum: u32(28) };
}

/** A list of [text, text, text] rows from the tables, or a failure. */
function textRows(rows, what) {
  if (!Array.isArray(rows)) fail(`${what} table missing`);
  for (const row of rows) {
    if (!Array.isArray(row) || row.length !== 3 || !row.every((v) => typeof v === 'string')) fail(`${what} table damaged`);
  }
  return rows;
}

/**
 * Reads a place database file (an ArrayBuffer or Uint8Array) into {source, license, snapshot,
 * records}, the records as 12-value lists. Throws PlaceFormatError for a file of another format or
 * version, a truncated or damaged one, or one whose columns point outside their tables.
 */
export function decodePlaceDatabase(input) {
  const bytes = aligned(input);
  const head = readHeader(bytes);
  const n = head.records;
  const at = placeLayout(n, head.tableBytes, head.nameBytes, head.aliasBytes);
  if (bytes.length !== at.end) fail(`${bytes.length} bytes where the header promises ${at.end}`);
  if (placeChecksum(bytes, PLACE_HEADER_BYTES, at.end) !== head.checksum) fail('checksum mismatch (damaged file)');

  const { buffer, byteOffset: base } = bytes;
  const latitude = new Int32Array(buffer, base + at.latitude, n);
  const longitude = new Int32Array(buffer, base + at.longitude, n);
  const population = new Uint32Array(buffer, base + at.population, n);
  const aliasLength = new Uint16Array(buffer, base + at.aliasLength, n);
  const division = new Uint16Array(buffer, base + at.division, n);
  const nameLength = bytes.subarray(at.nameLength, at.nameLength + n);
  const asciiLength = bytes.subarray(at.asciiLength, at.asciiLength + n);
  const country = bytes.subarray(at.country, at.country + n);

  let tables;
  try {
    tables = JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(bytes.subarray(at.tables, at.tables + head.tableBytes)));
  } catch {
    fail('tables unreadable');
  }
  const countries = textRows(tables?.countries, 'country');
  const divisions = textRows(tables?.divisions, 'division');
  const names = new TextDecoder('utf-8').decode(bytes.subarray(at.names, at.names + head.nameBytes));
  const aliases = new TextDecoder('utf-8').decode(bytes.subarray(at.aliases, at.aliases + head.aliasBytes));

  const records = new Array(n);
  let nameAt = 0;
  let aliasAt = 0;
  for (let i = 0; i < n; i += 1) {
    const c = countries[country[i]];
    const d = divisions[division[i]];
    if (!c || !d) fail(`record ${i} names a country or division the tables lack`);
    const name = names.slice(nameAt, nameAt + nameLength[i]);
    nameAt += nameLength[i];
    let ascii = name;
    if (asciiLength[i]) {
      ascii = names.slice(nameAt, nameAt + asciiLength[i]);
      nameAt += asciiLength[i];
    }
    const placeAliases = aliases.slice(aliasAt, aliasAt + aliasLength[i]);
    aliasAt += aliasLength[i];
    records[i] = [name, ascii, c[0], c[1], d[0], d[1], latitude[i] / 1e5, longitude[i] / 1e5, population[i], placeAliases, d[2], c[2]];
  }
  // The lengths must account for every character: a column shifted by damage the checksum missed
  // would otherwise cut every later name in the wrong place.
  if (nameAt !== names.length || aliasAt !== aliases.length) fail('name or alias lengths do not match their sections');
  return { source: String(tables.source ?? ''), license: String(tables.license ?? ''), snapshot: String(tables.snapshot ?? ''), records };
}
