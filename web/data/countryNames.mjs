// Country display names and the aliases a query can use for a country: names in English and in the
// country's own language, the ISO alpha-2 and alpha-3 codes, and the short forms operators write.
import { normalizePlace } from '../src/places/normalizePlace.js';
import { uniqueNonEmpty } from './divisionNames.mjs';

// Short forms that the name packages do not carry. The constituent countries of the United Kingdom
// are listed because "Cardiff, Wales" must find a place whose country is the United Kingdom.
const SHORT_FORMS = {
  US: ['america'],
  GB: [
    'britain',
    'england',
    'scotland',
    'wales',
    'northern ireland',
    'united kingdom of great britain and northern ireland',
  ],
  AE: ['uae'],
  CD: ['drc'],
  CV: ['cabo verde'],
  MK: ['macedonia'],
  MM: ['burma'],
  NL: ['holland'],
  SZ: ['swaziland'],
  TL: ['east timor'],
  VA: ['vatican', 'holy see'],
};

/**
 * Builds the country table from the name sources: `common` alpha-2 → { name, native } (display names),
 * `alpha3` alpha-2 → alpha-3, `englishNames` (alpha-2) → list of English names or null.
 */
export function countryTable({ common, alpha3, englishNames }) {
  const codes = new Set([...Object.keys(common), ...Object.keys(alpha3)]);
  const table = new Map();
  for (const code of codes) table.set(code, countryEntry(code, { common, alpha3, englishNames }));
  return table;
}

function countryEntry(code, { common, alpha3, englishNames }) {
  const english = englishNames(code) || [];
  const name = common[code]?.name || english[0] || code;
  const aliases = uniqueNonEmpty(
    [
      name,
      common[code]?.native,
      ...english,
      code,
      alpha3[code],
      ...(SHORT_FORMS[code] || []),
    ].map((text) => normalizePlace(text)),
  ).filter((alias) => /[a-z]/.test(alias));
  return { name, aliases: aliases.join('|') };
}

/** Country of a place: { name, aliases }; an unknown code stands for itself so no record is lost. */
export function lookupCountry(table, countryCode) {
  return table.get(countryCode) || { name: countryCode, aliases: normalizePlace(countryCode) };
}
