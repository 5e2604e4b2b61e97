// Reads the GeoNames "geoname" table (cities500.txt and its kin: tab-separated, 19 columns, no header)
// and applies the cities1000 rule to it.

const COLUMN_COUNT = 19;

// Seats of administrative divisions down to the third level, plus capitals, are kept whatever their
// population: a county seat of 600 people is still a place an operator may name.
const SEAT_CODES = new Set(['PPLC', 'PPLA', 'PPLA2', 'PPLA3']);

const DATE = /^\d{4}-\d{2}-\d{2}$/;

/** One table line → row object, or null when the line is malformed (wrong column count, bad numbers). */
export function parseGeonamesLine(line) {
  const f = line.split('\t');
  if (f.length !== COLUMN_COUNT) return null;
  const geonameId = Number(f[0]);
  const latitude = Number(f[4]);
  const longitude = Number(f[5]);
  const population = f[14] === '' ? 0 : Number(f[14]);
  const name = f[1].trim();
  if (!Number.isInteger(geonameId) || !name) return null;
  if (f[4] === '' || f[5] === '' || !Number.isFinite(latitude) || !Number.isFinite(longitude)) return null;
  if (Math.abs(latitude) > 90 || Math.abs(longitude) > 180) return null;
  if (!Number.isInteger(population) || population < 0) return null;
  if (!/^[A-Z]{2}$/.test(f[8])) return null;
  return {
    geonameId,
    name,
    asciiName: f[2].trim(),
    alternateNames: f[3] === '' ? [] : f[3].split(','),
    latitude,
    longitude,
    featureCode: f[7],
    countryCode: f[8],
    admin1Code: f[10].trim(),
    population,
    modificationDate: DATE.test(f[18]) ? f[18] : '',
  };
}

/** Whole table text → { rows, skipped } where skipped counts malformed non-empty lines. */
export function parseGeonamesTable(text) {
  const rows = [];
  let skipped = 0;
  for (const raw of text.split('\n')) {
    const line = raw.endsWith('\r') ? raw.slice(0, -1) : raw;
    if (line === '') continue;
    const row = parseGeonamesLine(line);
    if (row) rows.push(row);
    else skipped += 1;
  }
  return { rows, skipped };
}

/** True for rows of the cities1000 extract: population of at least 1000, or a seat down to PPLA3. */
export function isCities1000(row) {
  return row.population >= 1000 || SEAT_CODES.has(row.featureCode);
}

/** Date of the newest row edit (YYYY-MM-DD), i.e. when the table was dumped; '' when no row has one. */
export function snapshotDate(rows) {
  let newest = '';
  for (const row of rows) if (row.modificationDate > newest) newest = row.modificationDate;
  return newest;
}
