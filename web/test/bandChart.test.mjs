// The band chart's drawing (where the MUF line falls between band rows, what a cell says on hover) and
// the sun times it marks.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { bandChartSvg, cellGrade, cellHoverText, frequencyToY } from '../src/results/bandChartSvg.js';
import { sunriseSunset, sunText } from '../src/model/sunTimes.js';
import { hourlyBandGrid } from '../src/model/index.js';
import { exampleAntennas } from '../src/antennas/sampleAntennas.js';

test('the MUF line sits between band rows by log frequency and stays inside the grid', () => {
  // Rows from the top: 10 m at y 10, 20 m at 30, 40 m at 50; the grid spans 0–60.
  const rows = [{ band: '10', y: 10 }, { band: '20', y: 30 }, { band: '40', y: 50 }];
  const cases = [
    [14.175, 30],
    [28.4, 10],
    [7.15, 50],
    [Math.sqrt(14.175 * 28.4), 20], // halfway in log frequency
    [Math.sqrt(7.15 * 14.175), 40],
    [200, 0], // far above the top row: the grid's top edge
    [0.5, 60], // far below: its bottom edge
  ];
  for (const [mhz, y] of cases) assert.ok(Math.abs(frequencyToY(rows, mhz, 0, 60) - y) < 1e-9, `${mhz} MHz at ${frequencyToY(rows, mhz, 0, 60)}`);
  // One row: its own frequency in the middle, 1.4 times it at the top edge.
  assert.equal(frequencyToY([{ band: '20', y: 30 }], 14.175, 0, 60), 30);
  assert.ok(Math.abs(frequencyToY([{ band: '20', y: 30 }], 14.175 * 1.4, 0, 60)) < 1e-9);
});

test('cells carry band, hour, score, grade and MUF; the hover text reads them back', () => {
  const grid = hourlyBandGrid(Date.UTC(2026, 11, 18, 3, 4), 'SSB', { f107: 100 }, 'Short path', {
    origin: { latitude: 30.5, longitude: -97 }, destination: { latitude: 48.85, longitude: 2.35 }, antennas: exampleAntennas(), settings: {},
  });
  const svg = bandChartSvg(grid);
  assert.equal((svg.match(/<rect class="band-chart-cell/g) ?? []).length, 24 * grid.bands.length);
  const twenty = grid.bands.find((b) => b.band === '20').cells[3];
  assert.equal(cellGrade(twenty), 'Closed');
  const attrs = /<rect [^>]*data-band="20" data-hour="3" [^>]*>/.exec(svg)[0];
  const data = Object.fromEntries([...attrs.matchAll(/data-([a-z0-9]+)="([^"]*)"/g)].map(([, k, v]) => [k, v]));
  assert.equal(
    cellHoverText(data),
    `20 m · 03:00 UTC · score 0.0 · Closed · MUF ${grid.muf[3].muf50.toFixed(1)} MHz (${grid.muf[3].muf90.toFixed(1)}–${grid.muf[3].muf10.toFixed(1)}) · ${twenty.antenna}`,
  );
  // The analysis time at 03:04 and four sun marks.
  assert.equal((svg.match(/class="band-chart-sun /g) ?? []).length, 4);
  assert.match(svg, /class="band-chart-now" x1="(\d+\.\d)"/);
});

test('sunrise and sunset, and days when the sun never rises or never sets', () => {
  const cases = [
    // place, day, text
    [[30.5, -97], Date.UTC(2026, 11, 18), 'sunrise 13:19 UTC, sunset 23:30 UTC'],
    [[-33.9, 151.2], Date.UTC(2026, 11, 18), 'sunrise 18:39 UTC, sunset 09:03 UTC'],
    [[78, 15], Date.UTC(2026, 5, 21), 'sun up all day'],
    [[78, 15], Date.UTC(2026, 11, 21), 'sun down all day'],
  ];
  for (const [[lat, lon], day, text] of cases) assert.equal(sunText(sunriseSunset(day + 5 * 3600000, lat, lon)), text, `${lat}, ${lon}`);
});
