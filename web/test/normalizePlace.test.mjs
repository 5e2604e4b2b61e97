// The normal form shared by the stored place aliases and the page's queries.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { normalizePlace } from '../src/places/normalizePlace.js';

test('normalizePlace folds case, diacritics, compatibility forms and punctuation', () => {
  const cases = [
    ['Sant Julià de Lòria', 'sant julia de loria'],
    ['St.-Jean', 'st jean'],
    ['  Kansas   City,\tMO ', 'kansas city mo'],
    ['São Paulo', 'sao paulo'],
    ['İstanbul', 'istanbul'], // dotted capital I decomposes to I + combining dot
    ['ﬁnland', 'finland'], // ligature
    ['ＵＳＡ', 'usa'], // full-width letters
    ['Km²', 'km2'], // superscript digit
    ["Côte d'Ivoire", 'cote d ivoire'],
    ['U.S.A.', 'u s a'],
    // Letters with no decomposition are not a–z and become separators, as the rule says.
    ['Łódź', 'odz'],
    ['Tromsø', 'troms'],
    ['Москва', ''],
    ['', ''],
    ['...', ''],
  ];
  for (const [input, expected] of cases) assert.equal(normalizePlace(input), expected, input);
});

test('normalizePlace accepts anything without throwing', () => {
  for (const [input, expected] of [[null, ''], [undefined, ''], [42, '42'], [{}, 'object object']]) {
    assert.equal(normalizePlace(input), expected, String(input));
  }
});

test('normalizePlace is idempotent, so stored aliases match normalized queries', () => {
  for (const text of ['Sant Julià de Lòria', 'ＵＳＡ', 'Łódź', 'Ñuñoa — Región Metropolitana']) {
    const once = normalizePlace(text);
    assert.equal(normalizePlace(once), once);
  }
});
