// The three files an operator takes away: the results CSV, the best-path ADIF record and the text
// report, checked byte for byte against golden files, plus the cell and field rules that the golden
// files only show once. UPDATE_GOLDEN=1 rewrites the golden files (review the diff before committing).
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { parse } from 'csv-parse/sync';
import { BAND_ORDER } from '../src/core/bands.js';
import { buildResultsCSV, csv, CSV_COLUMNS } from '../src/results/csvExport.js';
import { adifField, adifMode, buildBestPathADIF } from '../src/results/adifExport.js';
import { buildReport, reportSummary } from '../src/results/report.js';
import { RESULTS, analysisView } from './fixtures/exports/analysis.mjs';

const GOLDEN_DIR = new URL('./fixtures/exports/', import.meta.url);

/** Compares `actual` with a golden file byte for byte; UPDATE_GOLDEN=1 writes it instead. */
function assertGolden(name, actual) {
  const file = new URL(name, GOLDEN_DIR);
  if (process.env.UPDATE_GOLDEN === '1') writeFileSync(file, actual);
  assert.ok(existsSync(file), `golden file ${name} is missing (run with UPDATE_GOLDEN=1 to create it)`);
  assert.equal(actual, readFileSync(file, 'utf8'), `${name} differs from its golden file`);
}

describe('results CSV', () => {
  const text = buildResultsCSV(RESULTS);

  test('matches its golden file', () => assertGolden('results.csv', text));

  test('rows end in CR LF with no break after the last, and a CSV reader gets every cell back', () => {
    assert.equal(text.split('\r\n').length, RESULTS.length + 1);
    assert.ok(!text.endsWith('\n') && !/[^\r]\n/.test(text), 'every line break is CR LF');
    const rows = parse(text, { columns: true, record_delimiter: '\r\n' });
    assert.deepEqual(Object.keys(rows[0]), CSV_COLUMNS);
    assert.deepEqual(
      rows.map((r) => [r.rank, r.band_m, r.antenna, r.path, r.score, r.bearing_deg, r.pattern_db, r.power_at_antenna_w]),
      [
        ['1', '20', 'Tri-band, 3 el', 'Short path', '71.65', '40.07', '-0.05', '85.114'],
        ['2', '20', 'Rotary "Moxon"', 'Long path', '64.25', '0.00', '0.00', '1000.000'],
        ['3', '6', '6 m 5-element Yagi', 'Short path', '23.55', '40.07', '-0.05', '0.001'],
      ],
    );
    assert.deepEqual(rows.map((r) => [r.muf_mhz, r.band_open]), [['16.63', 'true'], ['16.63', 'true'], ['16.63', 'false']]);
    assert.equal(rows[0].best_window, RESULTS[0].best_window);
    assert.equal(rows[0].assumptions, RESULTS[0].assumptions);
  });

  test('quotes exactly the cells that need it', () => {
    const [, first, second, third] = text.split('\r\n');
    assert.ok(first.startsWith('1,20,"Tri-band, 3 el",Short path,71.65,Very Good,F2-layer skywave,'));
    assert.ok(second.startsWith('2,20,"Rotary ""Moxon""",Long path,64.25,Good,'));
    // The window and the solar note always hold commas; the assumptions do when they carry the far
    // station's antenna note. A text without one (this seasonal note) is written as it is.
    const [r, , plain] = RESULTS;
    assert.ok(first.endsWith(`,"${r.best_window}",${r.seasonal_note},"${r.solar_note}","${r.assumptions}",16.63,true`));
    assert.ok(third.endsWith(`,"${plain.solar_note}",${plain.assumptions},16.63,false`));
  });

  test('cell rule', () => {
    const cases = [
      [null, ''],
      [undefined, ''],
      ['', ''],
      [0, '0'],
      ['Good', 'Good'],
      ['Very Good', 'Very Good'],
      ['a,b', '"a,b"'],
      ['say "hi"', '"say ""hi"""'],
      ['two\nlines', '"two\nlines"'],
      ['cr\ronly', '"cr\ronly"'],
      [' padded ', ' padded '],
    ];
    for (const [value, expected] of cases) assert.equal(csv(value), expected, JSON.stringify(value));
  });

  test('without results holds only the heading row', () => {
    assert.equal(buildResultsCSV([]), CSV_COLUMNS.join(','));
  });
});

describe('best-path ADIF', () => {
  const text = buildBestPathADIF(analysisView());

  test('matches its golden file', () => assertGolden('best-path.adi', text));

  test('an ADIF reader gets the header and the one record back', async () => {
    const { AdifParser } = await import('adif-parser-ts');
    const parsed = AdifParser.parseAdi(text);
    assert.equal(parsed.header.adif_ver, '3.1.4');
    assert.equal(parsed.header.programid, 'LUMIVAR by ORVEX');
    assert.equal(parsed.records.length, 1);
    assert.deepEqual(parsed.records[0], {
      band: '20M',
      freq: '14.175',
      mode: 'DATA',
      my_gridsquare: 'EM10DG',
      gridsquare: 'JN58',
      comment: 'ORVEX path plan: Very Good 71.6/100; F2-layer skywave; Tri-band, 3 el; 5406 mi; 40.1 deg True.',
      app_orvex_score: '71.6',
      app_orvex_antenna: 'Tri-band, 3 el',
      app_orvex_path: 'Short path',
    });
    assert.ok(text.startsWith('<ADIF_VER:5>3.1.4'), 'nothing precedes the first field');
    assert.ok(text.endsWith('<EOR>\r\n'));
  });

  test('field rule', () => {
    const cases = [
      ['APP_ORVEX_ANTENNA', 'Tri-band, 3 el', '', '<APP_ORVEX_ANTENNA:14>Tri-band, 3 el'],
      ['APP_ORVEX_SCORE', '71.6', 'N', '<APP_ORVEX_SCORE:4:N>71.6'],
      ['COMMENT', 'Köln <beam>', '', '<COMMENT:11>Köln <beam>'],
      ['COMMENT', '', '', ''],
      ['COMMENT', null, '', ''],
    ];
    for (const [name, value, type, expected] of cases) assert.equal(adifField(name, value, type), expected);
  });

  test('every band writes its centre frequency as the shortest decimal text', () => {
    const freq = (band) => /<FREQ:\d+>([^<]*)/.exec(buildBestPathADIF(analysisView({ results: [{ ...RESULTS[0], band }] })))[1];
    assert.deepEqual(
      BAND_ORDER.map(freq),
      ['1.9', '3.75', '5.35', '7.15', '10.12', '14.175', '18.118', '21.225', '24.94', '28.4', '50.2'],
    );
  });

  test('modes', () => {
    assert.deepEqual(['SSB', 'CW', 'Digital weak-signal', 'AM', 'FM'].map(adifMode), ['SSB', 'CW', 'DATA', 'AM', 'FM']);
  });

  test('nothing to write without a result or without both endpoints', () => {
    assert.equal(buildBestPathADIF(analysisView({ results: [] })), null);
    assert.equal(buildBestPathADIF(analysisView({ origin: null })), null);
    assert.equal(buildBestPathADIF(analysisView({ destination: undefined })), null);
  });
});

describe('report', () => {
  test('matches its golden file', () => assertGolden('report.txt', buildReport(analysisView())));

  // Written out by hand from the documented layout rather than captured, so that a change of layout
  // fails here as well as against the golden file (which would otherwise only be rewritten).
  test('heading, run and best-overall blocks and the settings lines follow the documented layout', () => {
    const lines = buildReport(analysisView()).split('\n');
    assert.deepEqual(lines.slice(0, 24), [
      'LUMIVAR by ORVEX',
      'Skyloom',
      'Version Beta v1.3.74',
      '='.repeat(74),
      '',
      'Generated: 2025-06-21T15:04:05.678Z',
      'Analysis UTC: 2025-06-21T15:00:00.000Z',
      // 5 decimals; an origin without source or datum names the defaults.
      'Origin: Austin, Texas, United States (EM10DG) 30.26715, -97.74306; source User entry; datum WGS 84',
      'Destination: JN58 (JN58) 48.50000, 11.00000; grid source Resolved destination; location source Maidenhead grid center; datum WGS 84',
      'Mode: Digital weak-signal',
      // F10.7 150.4, Kp 2.33 and Ap 7.5 to 0, 1 and 0 decimals.
      'Solar: F10.7 150 sfu, Kp 2.3, Ap 8 — Manual advanced-options input',
      '',
      'BEST OVERALL',
      'Band: 20 m',
      'Antenna: Tri-band, 3 el',
      'Path: Short path; 5406.3 miles; 40.1° NE True',
      'Quality: Very Good; score 71.6/100',
      'Mechanism: F2-layer skywave',
      'Required elevation: 4.9°; estimated hops: 3',
      'Power at antenna: 85.1 W; estimated directional EIRP: 23.1 dBW',
      `Best window: ${RESULTS[0].best_window}`,
      `Seasonal note: ${RESULTS[0].seasonal_note}`,
      '',
      'BEST OPTION BY BAND',
    ]);
    const antennas = lines.indexOf('ANTENNA DEFINITIONS');
    // Height, site, azimuth, power and loss to 1, 0, 1, 1 and 2 decimals; element count for a Yagi only.
    assert.deepEqual(lines.slice(antennas + 1, antennas + 3), [
      '- Tri-band, 3 el: 20/15/10 m; Yagi Antenna, 3 elements; 40.0 ft AGL; site 80 ft ASL; orientation 45.0°; 100.0 W; default feedline loss 0.80 dB.',
      '- Rotary "Moxon": 20 m; Moxon; 32.3 ft AGL; site 0 ft ASL; orientation 220.0°; 1000.0 W; default feedline loss 0.13 dB.',
    ]);
    const settingsAt = lines.indexOf('ADVANCED SETTINGS');
    assert.equal(lines[settingsAt - 1], '');
    // The settings in table order, each "{label}: {value}".
    assert.deepEqual(lines.slice(settingsAt + 1, settingsAt + 4), ['Path selection: Compare both', 'Target reliability (%): 70', 'Bearing reference: True']);
    assert.ok(lines.includes('Manual planetary Kp: 2'));
    assert.ok(lines.includes('Manual DX antenna description: Not set'), 'an emptied text setting');
  });

  test('sunrise and sunset at both ends and the MUF of each path hour by hour', () => {
    const lines = buildReport(analysisView()).split('\n');
    const sun = lines.indexOf('SUNRISE AND SUNSET (analysis day, UTC)');
    assert.equal(lines[sun - 1], '', 'after the band table');
    // 21 June: Austin's sun rises at 06:29 and sets at 20:35 CDT (01:35 UTC, the evening of the day
    // before); at 48.5° N 11° E it rises at 05:13 and sets at 21:21 CEST.
    assert.deepEqual(lines.slice(sun + 1, sun + 3), ['Origin: sunrise 11:29 UTC, sunset 01:35 UTC', 'Destination: sunrise 03:13 UTC, sunset 19:21 UTC']);
    const muf = lines.indexOf('PATH MUF BY HOUR (MHz; median, and the range between the 90 % and 10 % days of the month)');
    assert.ok(muf > sun);
    assert.match(lines[muf + 1], /^Sunspot number R12 105 from F10.7; /);
    assert.match(lines[muf + 2], /^ {2}UTC \| Short path {10} \| Long path/);
    const hours = lines.slice(muf + 3, muf + 27);
    assert.deepEqual(hours.map((line) => line.slice(0, 5)), Array.from({ length: 24 }, (_, h) => `${String(h).padStart(2, '0')}:00`));
    // The short path's 15:00 figures are those the model gates the results with.
    assert.match(hours[15], /^15:00 \| {2}16\.6 \(12\.4–21\.3\) +\| +\d+\.\d \(\d+\.\d–\d+\.\d\)$/);
    assert.equal(lines[muf + 27], '');
    assert.equal(lines[muf + 28], 'ANTENNA DEFINITIONS');
    // A record whose route cannot be worked out leaves the section out rather than failing the report.
    assert.ok(!buildReport(analysisView({ origin: { latitude: 'x' } })).includes('PATH MUF BY HOUR'));
  });

  test('without results: the heading and one line', () => {
    assert.equal(
      buildReport(analysisView({ results: [] })),
      'LUMIVAR by ORVEX\nSkyloom\nVersion Beta v1.3.74\n' + '='.repeat(74) + '\n\nNo calculation has been run.',
    );
  });

  test('band table columns line up', () => {
    const lines = buildReport(analysisView()).split('\n');
    const start = lines.indexOf('BEST OPTION BY BAND');
    assert.deepEqual(lines.slice(start + 1, start + 3), [
      ' 20 m |  71.6 | Very Good | Tri-band, 3 el | F2-layer skywave | Short path',
      '  6 m |  23.6 | Poor      | 6 m 5-element Yagi | Sporadic E | Short path',
    ]);
    assert.equal(lines[start + 3], '');
  });

  test('summary line', () => {
    assert.equal(reportSummary(RESULTS), '20 m using Tri-band, 3 el: Very Good (71.6/100), F2-layer skywave, 5406 miles at 40.1° True.');
    assert.equal(reportSummary([RESULTS[1]]), '20 m using Rotary "Moxon": Good (64.3/100), F2-layer skywave, 19495 miles at 0.0° Magnetic.');
    assert.equal(reportSummary([]), 'No calculation has been run.');
  });
});
