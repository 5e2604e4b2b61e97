// An approximate position for a contact known only by its state/province or country: the
// population-weighted centre of the offline places that match. The plain scan is the reference; the
// page answers from lists built once per database, one per distinct pair of division and country alias
// fields, so a query tests a few thousand alias fields instead of every record, and then adds up the
// matching records in database order exactly as the scan does.
import { latLonToMaidenhead } from '../geo/maidenhead.js';
import { CITY, cityPopulation, cityText } from '../places/cityFields.js';
import { normalizePlace } from '../places/normalizePlace.js';
import { pipeMatchScore } from '../places/pipeMatchScore.js';

/** Weight of a place in the centroid: max(1, log10(max(10, population))). */
export function centroidWeight(record) {
  return Math.max(1, Math.log10(Math.max(10, cityPopulation(record))));
}

function matchesNormalized(record, region, country) {
  return (
    (!region || pipeMatchScore(cityText(record, CITY.DIVISION_ALIASES), region) > 0) &&
    (!country || pipeMatchScore(cityText(record, CITY.COUNTRY_ALIASES), country) > 0)
  );
}

/** True when the record lies in the named region and country (an empty name matches everything). */
export function recordMatches(record, region, country) {
  return matchesNormalized(record, normalizePlace(region), normalizePlace(country));
}

const located = (record) =>
  Array.isArray(record) && Number.isFinite(Number(record[CITY.LATITUDE])) && Number.isFinite(Number(record[CITY.LONGITUDE]));

/** The centroid fragment from the matching records' indices (ascending), or null when there are none. */
function centroidOf(records, indices, regionName, countryName, regional) {
  let weights = 0;
  let latSum = 0;
  let lonSum = 0;
  let representative = null;
  let most = -1;
  for (const i of indices) {
    const record = records[i];
    if (!located(record)) continue;
    const w = centroidWeight(record);
    weights += w;
    latSum += w * Number(record[CITY.LATITUDE]);
    lonSum += w * Number(record[CITY.LONGITUDE]);
    const population = cityPopulation(record);
    if (population > most) {
      most = population;
      representative = record;
    }
  }
  if (!representative) return null;
  const latitude = latSum / weights;
  const longitude = lonSum / weights;
  const state = regional ? cityText(representative, CITY.DIVISION) || regionName : '';
  const country = cityText(representative, CITY.COUNTRY) || countryName;
  return {
    qth: '',
    state,
    country,
    latitude,
    longitude,
    grid: latLonToMaidenhead(latitude, longitude),
    grid_source: regional ? 'Derived from state/province approximation' : 'Derived from country approximation',
    location_label: regional ? [state, country].filter(Boolean).join(', ') : country,
    location_accuracy: regional ? 'Regional approximation' : 'Country-level approximation',
    location_confidence: 'Low',
    location_source: regional ? 'Offline GeoNames state/province centroid' : 'Offline GeoNames country centroid',
  };
}

function query(region, country) {
  const regionName = String(region ?? '').trim();
  const countryName = String(country ?? '').trim();
  return { regionName, countryName, r: normalizePlace(regionName), c: normalizePlace(countryName) };
}

/**
 * Reference: the centroid fragment for a region and/or country name by a scan of every record, or
 * null when both names are empty or nothing matches. Records without numeric coordinates are skipped.
 */
export function regionalCentroidScan(records, region, country) {
  const q = query(region, country);
  if ((!q.r && !q.c) || !Array.isArray(records)) return null;
  const indices = [];
  for (let i = 0; i < records.length; i += 1) if (matchesNormalized(records[i], q.r, q.c)) indices.push(i);
  return centroidOf(records, indices, q.regionName, q.countryName, Boolean(q.r));
}

/** An index of `records` by their division and country alias fields: {centroid(region, country)}. */
export function createRegionIndex(records) {
  const list = Array.isArray(records) ? records : [];
  const groups = new Map();
  for (let i = 0; i < list.length; i += 1) {
    const division = cityText(list[i], CITY.DIVISION_ALIASES);
    const countryField = cityText(list[i], CITY.COUNTRY_ALIASES);
    const key = `${division}\u0000${countryField}`;
    let group = groups.get(key);
    if (!group) {
      group = { division, country: countryField, members: [] };
      groups.set(key, group);
    }
    group.members.push(i);
  }
  const pairs = [...groups.values()].map((g) => ({ ...g, members: Int32Array.from(g.members) }));

  function centroid(region, country) {
    const q = query(region, country);
    if (!q.r && !q.c) return null;
    const divisionHit = new Map();
    const countryHit = new Map();
    const hit = (memo, field, name) => {
      if (!name) return true;
      if (!memo.has(field)) memo.set(field, pipeMatchScore(field, name) > 0);
      return memo.get(field);
    };
    const parts = [];
    let total = 0;
    for (const pair of pairs) {
      if (hit(divisionHit, pair.division, q.r) && hit(countryHit, pair.country, q.c)) {
        parts.push(pair.members);
        total += pair.members.length;
      }
    }
    const indices = new Int32Array(total);
    let at = 0;
    for (const members of parts) {
      indices.set(members, at);
      at += members.length;
    }
    indices.sort();
    return centroidOf(list, indices, q.regionName, q.countryName, Boolean(q.r));
  }

  return { records: list, centroid };
}
