// The small conversions every part of the page relies on, and the mode read from the address.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { num, clamp, deg2rad, rad2deg } from '../src/core/numbers.js';
import { esc } from '../src/core/dom.js';
import { detectAppMode, operatingModeLabel } from '../src/core/appMode.js';

test('num follows the browser number conversion, falling back only when not finite', () => {
  const cases = [
    ['', 7, 0],
    ['   ', 7, 0],
    [null, 7, 0],
    [false, 7, 0],
    [true, 7, 1],
    [' 12.5 ', 7, 12.5],
    ['1e3', 7, 1000],
    ['0x10', 7, 16],
    ['12abc', 7, 7],
    ['abc', 7, 7],
    [undefined, 7, 7],
    [Infinity, 7, 7],
    ['-Infinity', 7, 7],
    [NaN, 7, 7],
    [Symbol('x'), 7, 7],
    [{ valueOf: () => { throw new Error('no'); } }, 7, 7],
    [42, 7, 42],
  ];
  for (const [value, def, expected] of cases) assert.equal(num(value, def), expected, String(value?.toString?.() ?? value));
  assert.equal(num('x'), 0, 'default default is 0');
});

test('clamp, degree and radian conversion', () => {
  assert.equal(clamp(5, 0, 3), 3);
  assert.equal(clamp(-5, 0, 3), 0);
  assert.equal(clamp(2, 0, 3), 2);
  assert.equal(deg2rad(180), Math.PI);
  assert.equal(rad2deg(Math.PI / 2), 90);
});

test('esc escapes the five HTML characters and empties missing values', () => {
  assert.equal(esc(`<a href="x">Tom & Jerry's</a>`), '&lt;a href=&quot;x&quot;&gt;Tom &amp; Jerry&#39;s&lt;/a&gt;');
  assert.equal(esc(null), '');
  assert.equal(esc(undefined), '');
  assert.equal(esc(0), '0');
});

test('operating mode from the page address', () => {
  const cases = [
    [{ protocol: 'http:', search: '?mode=integration' }, 'integration', true],
    [{ protocol: 'http:', search: '?mode=lan' }, 'lan', true],
    [{ protocol: 'https:', search: '' }, 'integration', true],
    [{ protocol: 'file:', search: '' }, 'offline', false],
    [{ protocol: 'file:', search: '?mode=offline' }, 'offline', false],
    [{ protocol: 'file:', search: '?mode=' }, 'offline', false],
  ];
  for (const [location, mode, active] of cases) {
    assert.deepEqual(detectAppMode(location), { mode, integrationActive: active }, JSON.stringify(location));
  }
  assert.deepEqual(
    ['offline', 'lan', 'safe', 'integration', 'bogus', undefined].map(operatingModeLabel),
    ['Local / Offline', 'LAN', 'Safe', 'Integration', 'Integration', 'Integration'],
  );
});
