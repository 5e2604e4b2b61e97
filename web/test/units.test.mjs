// Units of length: the locale's default, the texts, and the report and exports following the choice.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { distanceText, heightText, localeUnits, unitSystem } from '../src/core/units.js';
import { buildReport, reportSummary } from '../src/results/report.js';
import { buildResultsCSV } from '../src/results/csvExport.js';
import { buildBestPathADIF } from '../src/results/adifExport.js';
import { RESULTS } from './fixtures/exports/analysis.mjs';

test('the locale picks the default and a stored choice wins', () => {
  const cases = [
    ['en-US', 'imperial'], ['en', 'imperial'], ['es-US', 'imperial'], ['my-MM', 'imperial'], ['en-LR', 'imperial'],
    ['en-GB', 'metric'], ['de-DE', 'metric'], ['fr', 'metric'], ['ja-JP', 'metric'], ['zh-Hant-TW', 'metric'], ['', 'imperial'],
  ];
  for (const [locale, want] of cases) assert.equal(localeUnits(locale), want, locale);
  assert.equal(unitSystem({ units: 'metric' }, 'en-US'), 'metric');
  assert.equal(unitSystem({ units: 'imperial' }, 'de-DE'), 'imperial');
  assert.equal(unitSystem({ units: 'auto' }, 'de-DE'), 'metric');
  assert.equal(unitSystem({ units: 'furlongs' }, 'en-US'), 'imperial');
  assert.equal(distanceText(5406, 'metric'), '8700 km');
  assert.equal(distanceText(5406.2, 'imperial', 1, { long: true }), '5406.2 miles');
  assert.equal(heightText(20, 'metric'), '6.1 m');
  assert.equal(heightText(20, 'imperial'), '20 ft');
  assert.equal(distanceText(NaN, 'metric'), '— km');
});

test('report, CSV and ADIF follow the metric choice', () => {
  const view = {
    results: RESULTS, seasonal: {}, mode: 'SSB', instant: Date.UTC(2025, 5, 21, 15), now: Date.UTC(2025, 5, 21, 15, 5),
    origin: { label: 'EM10', grid: 'EM10', latitude: 30.5, longitude: -97 },
    destination: { label: 'JN58', grid: 'JN58', latitude: 48.5, longitude: 11 },
    solar: { f107: 150, kp: 2, ap: 7, source: 'manual' }, settings: {},
    antennas: [{ name: 'Beam', bands: ['20'], antenna_type: 'Vertical', height_agl_ft: 33, site_elevation_asl_ft: 100, orientation_deg: 0, power_w: 100, feedline_loss_db: 0 }],
  };
  const km = (RESULTS[0].distance_miles * 1.609344).toFixed(1);
  const metric = buildReport({ ...view, units: 'metric' });
  assert.match(metric, new RegExp(`^Path: ${RESULTS[0].path_type}; ${km} km; `, 'm'));
  assert.match(metric, /^- Beam: 20 m; Vertical; 10\.1 m AGL; site 30\.5 m ASL; /m);
  assert.doesNotMatch(metric, / miles| ft /);
  assert.match(buildReport(view), / miles; /, 'imperial stays the default');
  assert.match(reportSummary(RESULTS, 'metric'), / km at /);

  const [head, first] = buildResultsCSV(RESULTS, 'metric').split('\r\n');
  const columns = head.split(',');
  assert.ok(columns.includes('distance_km') && !columns.includes('distance_miles'));
  assert.ok(first.includes(`,${(RESULTS[0].distance_miles * 1.609344).toFixed(2)},`), first);
  assert.match(buildResultsCSV(RESULTS).split('\r\n')[0], /distance_miles/);

  assert.match(buildBestPathADIF({ ...view, units: 'metric' }), / km; /);
});
