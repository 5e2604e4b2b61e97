// Antenna files: definition CSV, simple and rich JSON, the export round trip with duplicate renaming,
// and files that must be refused whole.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { parseAntennaDefinitionCSV } from '../src/antennas/antennaDefinitionCsv.js';
import { parseAntennaJSON } from '../src/antennas/antennaJson.js';
import { antennaExportText, importSummaryStatus } from '../src/antennas/antennaFiles.js';
import { appendImportedAntennas } from '../src/antennas/appendAntennas.js';
import { cleanImportedFileName, csvHeaderKey, median } from '../src/antennas/importFields.js';
import { exampleAntennas } from '../src/antennas/sampleAntennas.js';

const fixture = (name) => readFileSync(new URL(`./fixtures/antennas/${name}`, import.meta.url), 'utf8');

/** Every number anywhere in a value (deeply) is finite. */
function allFinite(value) {
  if (typeof value === 'number') return Number.isFinite(value);
  if (value && typeof value === 'object') return Object.values(value).every(allFinite);
  return true;
}

test('header keys, file names and the median', () => {
  for (const [text, key] of [
    ['Takeoff Angle Min (°)', 'takeoff_angle_min_deg'],
    ['  Antenna-Name ', 'antenna_name'],
    ['__Feedline Loss dB (75 ft LMR400)__', 'feedline_loss_db_75_ft_lmr400'],
  ]) assert.equal(csvHeaderKey(text), key);
  for (const [name, clean] of [
    ['My_40m__inverted_v.final.csv', 'My 40m inverted v.final'],
    ['', 'Imported antenna'],
    ['.csv', 'Imported antenna'],
  ]) assert.equal(cleanImportedFileName(name), clean);
  assert.equal(median([3, 'x', 1, NaN, 2, 10]), 2.5);
  assert.equal(median([]), 0);
});

test('a definition CSV with a named and a file-named antenna', () => {
  const [wire, unnamed, ...rest] = parseAntennaDefinitionCSV(fixture('two_antennas_definition.csv'), 'two_antennas_definition.csv');
  assert.equal(rest.length, 0);
  // Rows of the unsupported 2 m band are skipped; bands come out in band order whatever the row order.
  assert.deepEqual(wire.bands, ['80', '10']);
  assert.equal(wire.antenna_type, 'Inverted V'); // no type text, apex above the ends
  assert.equal(wire.orientation_deg, 40);
  assert.equal(wire.power_w, 100);
  assert.deepEqual(wire.feedline_loss_by_band, { 80: 0, 10: 1.2 });
  assert.equal(wire.feedline_loss_db, 0.6);
  assert.deepEqual(wire.takeoff_angle_by_band, { 10: { min: 5, max: 20, preferred: 12.5 } });
  assert.equal(wire.ground_system, 'Excellent');
  assert.equal(
    wire.notes,
    'Imported Antenna Definition CSV with 2 supported bands. Feedline: LMR-400, 75 ft. Ground: very good soil. ' +
      'Transmitter power was not present; 100 W is used until edited.',
  );
  assert.equal(wire.import_metadata.band_metadata['10'].planner_gain_dbi, '7.1');

  assert.equal(unnamed.name, 'two antennas definition');
  assert.deepEqual(unnamed.bands, ['40', '20', '15']);
  assert.equal(unnamed.antenna_type, 'Flat Top Dipole');
  assert.deepEqual(unnamed.gain_override_by_band, { 40: 2.5, 20: 5.2, 15: 6 });
  assert.deepEqual(unnamed.feedline_loss_by_band, { 40: 0.6, 20: 0.8 }); // "abc" is no loss
  assert.deepEqual(unnamed.takeoff_angle_by_band['40'], { min: 30, max: 30, preferred: 30 }); // one bound alone
  assert.equal(unnamed.notes, 'Imported Antenna Definition CSV with 3 supported bands.');

  const [vertical] = parseAntennaDefinitionCSV(fixture('bom_crlf_20m_vertical.csv'), 'bom_crlf_20m_vertical.csv');
  assert.equal(vertical.name, 'bom crlf 20m vertical');
  assert.equal(vertical.antenna_type, 'Vertical'); // from the file name
  assert.equal(vertical.polarization, 'Vertical');
  assert.deepEqual(vertical.gain_override_by_band, { 20: 4 });
});

test('a simple JSON antenna and a rich antenna document', () => {
  const [efhw] = parseAntennaJSON(fixture('efhw.json'), 'efhw.json');
  assert.equal(efhw.antenna_type, 'End Fed HW');
  assert.deepEqual(efhw.bands, ['40', '20', '10']);
  assert.equal(efhw.power_w, 50);
  assert.deepEqual(efhw.gain_override_by_band, { 20: 2.1 });
  assert.deepEqual(efhw.takeoff_angle_by_band, { 40: { min: 20, max: 40, preferred: 30 }, 20: { min: 18, max: 18, preferred: 18 } });
  assert.equal(efhw.notes, 'Porch mount. Tuned for FT8.');
  assert.equal(efhw.ground_system, 'Poor');
  // "EFHW" alone, without the words end fed, is not recognised.
  assert.equal(parseAntennaJSON('{"type":"EFHW","bands":"20"}', 'a.json')[0].antenna_type, 'Flat Top Dipole');

  const [rich] = parseAntennaJSON(fixture('rich_spec.json'), 'rich_spec.json');
  assert.equal(rich.name, 'Ridge Inverted V');
  assert.deepEqual(rich.bands, ['20', '15']);
  assert.deepEqual(rich.gain_override_by_band, { 20: 6.4, 15: 7.1 });
  assert.deepEqual(rich.feedline_loss_by_band, { 20: 0.9, 15: 0 });
  assert.deepEqual(rich.takeoff_angle_by_band, { 20: { min: 22, max: 22, preferred: 22 }, 15: { min: 10, max: 25, preferred: 17.5 } });
  assert.equal(rich.antenna_type, 'Inverted V');
  assert.equal(rich.height_agl_ft, 45);
  assert.equal(rich.orientation_deg, 330);
  assert.equal(rich.ground_system, 'Good');
  assert.equal(rich.gain_override_dbi, null);
  assert.equal(
    rich.notes,
    'Planner gains from NEC at 30 deg. Choke at feedpoint. Imported source did not specify transmitter power; 100 W is used until edited.',
  );
  assert.equal(rich.import_metadata.schema_version, '2.1');
  assert.equal(rich.import_metadata.band_metadata['20'].imported_planner_gain_dbi, 6.4);
});

test('an export imports back to the same antennas, and each further import renames as a copy', () => {
  const library = exampleAntennas();
  library[1].takeoff_angle_by_band = { 20: { min: 10, max: 30, preferred: 25 } };
  library[2].pattern_name = 'ocf.csv';
  library[2].pattern_data = [[0, 0], [90, -12.5]];
  library[3].gain_override_dbi = 2.2;
  const text = antennaExportText(library);
  assert.deepEqual(parseAntennaJSON(text, 'ORVEX_Lumivar_Antennas.json'), library);
  // A loop keeps its shape and its orientation apart (the examples hold no loop).
  const loop = { ...library[3], name: '40 m Vertical Delta Loop', antenna_type: 'Loop', loop_shape: 'Delta', loop_orientation: 'Vertical' };
  assert.deepEqual(parseAntennaJSON(antennaExportText([loop]), 'loop.json'), [loop]);

  const first = appendImportedAntennas(library, parseAntennaJSON(text, 'ORVEX_Lumivar_Antennas.json'));
  const second = appendImportedAntennas(library, parseAntennaJSON(text, 'ORVEX_Lumivar_Antennas.json'));
  assert.deepEqual(first.added.map((a) => a.name), exampleAntennas().map((a) => `${a.name} (Imported 2)`));
  assert.deepEqual(second.added.map((a) => a.name), exampleAntennas().map((a) => `${a.name} (Imported 3)`));
  assert.equal(library.length, 15);
  assert.equal(
    importSummaryStatus(second),
    'Imported 5 antennas / 12 bands — Gain 0/12, Feedline Loss 9/12, Takeoff 1/12. Existing antennas preserved: 10. ' +
      '5 duplicate names were safely renamed.',
  );
});

test('files that are refused whole, with the message the alert shows', () => {
  const rows = (n) => 'band,gain_dbi\n' + '20m,1\n'.repeat(n);
  const refused = [
    [() => parseAntennaJSON('name: dipole', 'x.json'), /not valid JSON/],
    [() => parseAntennaJSON('"dipole"', 'x.json'), /^Expected an antenna object, an antenna array/],
    [() => parseAntennaJSON('[{"bands":"20"}, null]', 'x.json'), /^Antenna definition must be a JSON object\.$/],
    [() => parseAntennaJSON('[[20, 40], {"bands":"20"}]', 'x.json'), /^Antenna definition must be a JSON object\.$/],
    [() => parseAntennaJSON('{"name":"Wire","bands":{"20m":1},"supported_bands":null}', 'x.json'), /^Antenna “Wire” does not contain a supported band\.$/],
    [() => parseAntennaJSON('{"antenna":[1]}', 'x.json'), /does not contain an antenna object/],
    [() => parseAntennaJSON('{"antenna":{"bands":{"2m":{}}}}', 'x.json'), /does not contain supported bands/],
    [() => parseAntennaJSON(`[${'{"bands":"20"},'.repeat(1000)}{"bands":"20"}]`, 'x.json'), /at most 1,000/],
    [() => parseAntennaDefinitionCSV('band\n', 'x.csv'), /must contain a header row and at least one data row/],
    [() => parseAntennaDefinitionCSV('0,1\n90,-3\n', 'x.csv'), /requires a “band” column/],
    [() => parseAntennaDefinitionCSV('band,gain\n2m,1\n70cm,2\n', 'x.csv'), /No supported antenna-band rows/],
    [() => parseAntennaDefinitionCSV(rows(100000), 'x.csv'), /100,000 data rows/],
    [() => parseAntennaDefinitionCSV('band,notes\n20m,' + 'x'.repeat(10 * 1024 * 1024), 'x.csv'), /larger than 5 MB/],
  ];
  for (const [run, message] of refused) assert.throws(run, { message });
});

test('text for numbers, nulls and nested lists never store NaN', () => {
  const [a] = parseAntennaJSON(
    JSON.stringify({
      name: null, bands: [['20'], null, 40], height_agl_ft: 'tall', power_w: null, orientation_deg: [90], elements: '3.6',
      feedline_loss_db: {}, gain_override_dbi: '', gain_override_by_band: [1, 2], feedline_loss_by_band: { 20: null, 40: '-2' },
      takeoff_angle_by_band: { 20: 'low', 40: [null, 5] }, pattern_data: [[0, 'x'], [370, -3], 'bad'], notes: [1, null, 'ok'],
    }),
    'wire.json',
  );
  assert.ok(allFinite(a));
  assert.equal(a.name, 'wire');
  assert.deepEqual(a.bands, ['40', '20']);
  assert.equal(a.height_agl_ft, 20);
  assert.equal(a.power_w, 100);
  assert.equal(a.orientation_deg, 0);
  assert.equal(a.elements, 4);
  assert.equal(a.gain_override_dbi, null);
  assert.deepEqual(a.gain_override_by_band, {});
  assert.deepEqual(a.feedline_loss_by_band, { 40: 0 });
  assert.deepEqual(a.takeoff_angle_by_band, {});
  assert.deepEqual(a.pattern_data, [[10, -3]]);
  assert.equal(a.notes, '1 ok');
});
