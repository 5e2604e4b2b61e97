// Writes the offline place database in its binary form (layout in web/src/places/placeFormat.js):
// 12-value records → one file of columns, country and division tables, and two string sections.
import {
  PLACE_FORMAT_VERSION, PLACE_HEADER_BYTES, PLACE_MAGIC, placeChecksum, placeLayout,
} from '../src/places/placeFormat.js';

/** Numbers the distinct values of key(record) in order of first appearance: {index(record), rows}. */
function numbering(key, row) {
  const seen = new Map();
  const rows = [];
  return {
    rows,
    index(record) {
      const k = key(record);
      let i = seen.get(k);
      if (i === undefined) {
        i = rows.length;
        seen.set(k, i);
        rows.push(row(record));
      }
      return i;
    },
  };
}

function checkRange(value, max, what, i) {
  if (!Number.isInteger(value) || value < 0 || value > max) throw new RangeError(`record ${i}: ${what} ${value} does not fit the file format`);
  return value;
}

/** Degrees → the stored integer (1e-5 degree); exact for values with at most 5 decimals. */
function scaled(value, i) {
  const v = Math.round(value * 1e5);
  if (v / 1e5 !== value) throw new RangeError(`record ${i}: coordinate ${value} has more than 5 decimals`);
  return v;
}

/**
 * The database {source, license, snapshot, records} as the bytes of places.bin. Throws when a value
 * does not fit its column (the file would otherwise read back different places).
 */
export function encodePlaceDatabase({ source, license, snapshot, records }) {
  const n = records.length;
  const countries = numbering((r) => JSON.stringify([r[2], r[3], r[11]]), (r) => [r[2], r[3], r[11]]);
  const divisions = numbering((r) => JSON.stringify([r[4], r[5], r[10]]), (r) => [r[4], r[5], r[10]]);
  const columns = {
    latitude: new Int32Array(n),
    longitude: new Int32Array(n),
    population: new Uint32Array(n),
    aliasLength: new Uint16Array(n),
    division: new Uint16Array(n),
    nameLength: new Uint8Array(n),
    asciiLength: new Uint8Array(n),
    country: new Uint8Array(n),
  };
  const names = [];
  const aliases = [];
  records.forEach((r, i) => {
    const [name, ascii] = r;
    if (!name) throw new RangeError(`record ${i}: empty name`);
    if (/[^\x20-\x7e]/.test(r[9])) throw new RangeError(`record ${i}: place aliases are not plain ASCII`);
    columns.latitude[i] = scaled(r[6], i);
    columns.longitude[i] = scaled(r[7], i);
    columns.population[i] = checkRange(r[8], 0xffffffff, 'population', i);
    columns.aliasLength[i] = checkRange(r[9].length, 0xffff, 'alias length', i);
    columns.division[i] = checkRange(divisions.index(r), 0xffff, 'division number', i);
    columns.country[i] = checkRange(countries.index(r), 0xff, 'country number', i);
    columns.nameLength[i] = checkRange(name.length, 0xff, 'name length', i);
    names.push(name);
    if (ascii !== name) {
      columns.asciiLength[i] = checkRange(ascii.length, 0xff, 'ASCII name length', i);
      if (!ascii) throw new RangeError(`record ${i}: empty ASCII name`);
      names.push(ascii);
    }
    aliases.push(r[9]);
  });
  const encoder = new TextEncoder();
  const tables = encoder.encode(JSON.stringify({ source, license, snapshot, countries: countries.rows, divisions: divisions.rows }));
  const nameBytes = encoder.encode(names.join(''));
  const aliasBytes = encoder.encode(aliases.join(''));
  const at = placeLayout(n, tables.length, nameBytes.length, aliasBytes.length);

  const bytes = new Uint8Array(at.end);
  const view = new DataView(bytes.buffer);
  for (let k = 0; k < PLACE_MAGIC.length; k += 1) bytes[k] = PLACE_MAGIC.charCodeAt(k);
  [PLACE_FORMAT_VERSION, n, tables.length, nameBytes.length, aliasBytes.length].forEach((v, k) => view.setUint32(8 + 4 * k, v, true));
  const put = (offset, typed) => {
    const size = typed.BYTES_PER_ELEMENT;
    for (let i = 0; i < typed.length; i += 1) {
      if (size === 4) view.setUint32(offset + 4 * i, typed[i] >>> 0, true);
      else if (size === 2) view.setUint16(offset + 2 * i, typed[i], true);
      else bytes[offset + i] = typed[i];
    }
  };
  for (const [name, typed] of Object.entries(columns)) put(at[name], typed);
  bytes.set(tables, at.tables);
  bytes.set(nameBytes, at.names);
  bytes.set(aliasBytes, at.aliases);
  view.setUint32(28, placeChecksum(bytes, PLACE_HEADER_BYTES, at.end), true);
  return bytes;
}
