// First-level division names (GeoNames admin1 codes) and the aliases a query can use for a division.
import { normalizePlace } from '../src/places/normalizePlace.js';

// Where GeoNames codes a country's divisions with numbers, operators still write the postal
// abbreviation ("Richmond BC", "Perth WA"), so those are added beside the code. Keyed by the GeoNames
// code and checked against the division name, so a renumbering upstream fails loudly instead of
// attaching an abbreviation to the wrong province.
const POSTAL_ABBREVIATIONS = {
  'CA.01': ['Alberta', 'ab'],
  'CA.02': ['British Columbia', 'bc'],
  'CA.03': ['Manitoba', 'mb'],
  'CA.04': ['New Brunswick', 'nb'],
  'CA.05': ['Newfoundland and Labrador', 'nl'],
  'CA.07': ['Nova Scotia', 'ns'],
  'CA.08': ['Ontario', 'on'],
  'CA.09': ['Prince Edward Island', 'pe'],
  'CA.10': ['Quebec', 'qc'],
  'CA.11': ['Saskatchewan', 'sk'],
  'CA.12': ['Yukon', 'yt'],
  'CA.13': ['Northwest Territories', 'nt'],
  'CA.14': ['Nunavut', 'nu'],
  'AU.01': ['Australian Capital Territory', 'act'],
  'AU.02': ['New South Wales', 'nsw'],
  'AU.03': ['Northern Territory', 'nt'],
  'AU.04': ['Queensland', 'qld'],
  'AU.05': ['South Australia', 'sa'],
  'AU.06': ['Tasmania', 'tas'],
  'AU.07': ['Victoria', 'vic'],
  'AU.08': ['Western Australia', 'wa'],
};

// The admin1 list of the release we pin dropped the first line of GeoNames' table (Andorra's parish 06);
// later releases of the same list carry it, so the name is filled in here when it is missing.
const MISSING_NAMES = { 'AD.06': 'Sant Julià de Loria' };

/** admin1 list [{ code: 'US.TX', name: 'Texas' }] → Map 'US.TX' → { name, aliases }; throws on a mismatch. */
export function divisionTable(admin1List) {
  const names = new Map();
  for (const entry of admin1List) {
    if (entry && typeof entry.code === 'string' && typeof entry.name === 'string') {
      names.set(entry.code, entry.name.trim());
    }
  }
  for (const [key, name] of Object.entries(MISSING_NAMES)) if (!names.has(key)) names.set(key, name);
  const table = new Map();
  for (const [key, name] of names) {
    const code = key.slice(key.indexOf('.') + 1);
    const aliases = [normalizePlace(name), normalizePlace(code)];
    const postal = POSTAL_ABBREVIATIONS[key];
    if (postal) {
      if (postal[0] !== name) throw new Error(`division ${key} is now "${name}", expected "${postal[0]}"`);
      aliases.push(postal[1]);
    }
    table.set(key, { name, aliases: uniqueNonEmpty(aliases) });
  }
  return table;
}

/** Division of a place: { name, code, aliases } ('' name and only the code as alias when unknown). */
export function lookupDivision(table, countryCode, admin1Code) {
  if (!admin1Code) return { name: '', code: '', aliases: '' };
  const known = table.get(`${countryCode}.${admin1Code}`);
  if (!known) return { name: '', code: admin1Code, aliases: normalizePlace(admin1Code) };
  return { name: known.name, code: admin1Code, aliases: known.aliases.join('|') };
}

/** Texts in first-seen order without empties or repeats. */
export function uniqueNonEmpty(texts) {
  const seen = new Set();
  const out = [];
  for (const text of texts) {
    if (text && !seen.has(text)) {
      seen.add(text);
      out.push(text);
    }
  }
  return out;
}
