// The subsolar point and the solar record: manual, offline and fallback records, and the host's reply.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { solarPoint } from '../src/solar/solarPoint.js';
import {
  manualSolarRecord, offlineSolarRecord, fallbackSolarRecord, solarRecordFromReply, solarFigures,
  MANUAL_SOURCE, OFFLINE_SOURCE,
} from '../src/solar/solarRecord.js';
import { requestSolarRecord } from '../src/solar/solarRequest.js';
import { pathSelection, settingNumber, settingText } from '../src/solar/settingValues.js';
import { solarElevation } from '../src/geo/index.js';

const deg = (rad) => (rad * 180) / Math.PI;
const near = (a, b, tol, msg) => assert.ok(Math.abs(a - b) <= tol, `${msg ?? ''} ${a} vs ${b}`);

test('subsolar point at equinox, solstices and known equation-of-time dates', () => {
  // Declination at the equinox and solstice instants of 2024 (USNO); the subsolar longitude at 12:00 UTC
  // is minus the equation of time in degrees (−14m 14s on 11 February, +16m 26s on 3 November).
  const cases = [
    ['2024-03-20T03:06Z', { dec: 0, tol: 0.02 }],
    ['2024-06-20T20:51Z', { dec: 23.44, tol: 0.01 }],
    ['2024-12-21T09:21Z', { dec: -23.44, tol: 0.01 }],
    ['2024-02-11T12:00Z', { lon: 3.56, tol: 0.1 }],
    ['2024-11-03T12:00Z', { lon: -4.11, tol: 0.1 }],
  ];
  for (const [when, want] of cases) {
    const sun = solarPoint(new Date(when));
    if ('dec' in want) near(deg(sun.declination), want.dec, want.tol, when);
    if ('lon' in want) near(sun.longitude, want.lon, want.tol, when);
  }
  // Over fifty years: the longitude stays in −180…180 (never +180).
  for (let i = 0; i < 2000; i++) {
    const t = Date.UTC(2000, 0, 1) + i * 9.13e8;
    const sun = solarPoint(t);
    assert.ok(sun.longitude >= -180 && sun.longitude < 180, String(sun.longitude));
    // An independent, coarser method (NOAA's fractional-year series, good to about half a degree) puts
    // the sun overhead there.
    assert.ok(solarElevation(t, deg(sun.declination), sun.longitude) > 89.3, new Date(t).toISOString());
  }
});

test('manual and offline records take the operator values as num reads them', () => {
  const instant = Date.UTC(2025, 5, 21, 15, 0);
  const stamp = '2025-06-21T15:00:00.000Z';
  const cases = [
    // [settings, manual {f107, kp, ap}, offline {f107, kp, ap}]
    [{ manual_f107: 180, manual_kp: 3.3, manual_ap: 18 }, [180, 3.3, 18], [180, 3.3, 18]],
    [{}, [120, 2, 7], [100, 2, 7]],
    // An emptied field is stored as 0 and stays 0; text that is not a number takes the default.
    [{ manual_f107: 0, manual_kp: '', manual_ap: '12' }, [0, 0, 12], [0, 0, 12]],
    [{ manual_f107: 'abc', manual_kp: null, manual_ap: 'NaN' }, [120, 0, 7], [100, 0, 7]],
  ];
  for (const [settings, manual, offline] of cases) {
    const m = manualSolarRecord(settings, instant);
    assert.deepEqual(m, { f107: manual[0], kp: manual[1], ap: manual[2], source: MANUAL_SOURCE, timestamp: stamp, forecast: false });
    const o = offlineSolarRecord(settings, new Date(instant));
    assert.deepEqual(o, { f107: offline[0], kp: offline[1], ap: offline[2], source: OFFLINE_SOURCE, timestamp: stamp, forecast: false });
  }
  assert.equal(OFFLINE_SOURCE, 'Offline conservative/manual baseline — no network request made');
  assert.equal(MANUAL_SOURCE, 'Manual advanced-options input');
});

/** A stand-in for fetch that records the address and answers with `reply` (a Response or a thrower). */
function stubFetch(reply) {
  const calls = [];
  const fn = async (url, init) => {
    calls.push(url);
    return typeof reply === 'function' ? reply(init) : reply;
  };
  return { fn, calls };
}

test('the host is asked for the analysis instant; every failure gives the fallback naming it', async () => {
  const instant = Date.UTC(2025, 5, 21, 15, 0);
  // A host that never answers; the pending timer keeps Node running until the time-out aborts it.
  const neverAnswers = (init) =>
    new Promise((_, reject) => {
      const pending = setTimeout(() => {}, 5000);
      init.signal.addEventListener('abort', () => {
        clearTimeout(pending);
        reject(init.signal.reason);
      });
    });
  const cases = [
    [new Response('404 page not found\n', { status: 404 }), '404 page not found'],
    [new Response('NOAA access is disabled. Use manual solar values or enable NOAA in Integration settings.\n', { status: 403 }),
      'NOAA access is disabled. Use manual solar values or enable NOAA in Integration settings.'],
    [new Response('', { status: 502 }), 'HTTP 502'],
    [() => Promise.reject(new TypeError('Failed to fetch')), 'Failed to fetch'],
    [new Response('<html>', { status: 200 }), 'unreadable solar reply'],
    [new Response('[1,2]', { status: 200 }), 'unreadable solar reply'],
    [new Response('{"f107":"n/a","kp":2,"ap":7}', { status: 200 }), 'solar reply without F10.7, Kp and Ap'],
    [neverAnswers, 'no reply within 90 s'],
  ];
  for (const [reply, message] of cases) {
    const stub = stubFetch(reply);
    const record = await requestSolarRecord(instant, { fetchFn: stub.fn, timeoutMs: 20 });
    assert.deepEqual(stub.calls, ['/api/solar?date=2025-06-21T15%3A00%3A00.000Z']);
    assert.deepEqual(record, {
      f107: 100, kp: 2, ap: 7,
      source: `NOAA unavailable: ${message}; conservative fallback`,
      timestamp: '2025-06-21T15:00:00.000Z', forecast: false, fallback: true, error: message,
    });
  }
  assert.equal(fallbackSolarRecord('  ', instant).source, 'NOAA unavailable: no reply; conservative fallback');
});

test('a successful reply is the record, with its indices as numbers', async () => {
  const body = {
    f107: 148.2, kp: '2.67', ap: 12, ssn: 131, ssn_date: '2025-06-20', source: 'NOAA SWPC observed data + daily observed SSN',
    timestamp: '2025-06-21 15:00:00.000', forecast: false,
  };
  const stub = stubFetch(new Response(JSON.stringify(body), { status: 200 }));
  const record = await requestSolarRecord(0, { fetchFn: stub.fn });
  assert.deepEqual(record, { ...body, kp: 2.67 });
  // Missing optional members: no sunspot number, an empty source, no forecast.
  assert.deepEqual(solarRecordFromReply({ f107: 90, kp: 1, ap: 4, ssn: 'x' }), { f107: 90, kp: 1, ap: 4, source: '', timestamp: '', forecast: false });
});

test('figures: F10.7 and Ap whole, Kp to one decimal, source with its time stamp', () => {
  assert.deepEqual(solarFigures({ f107: 149.6, kp: 2.67, ap: 12.4, ssn: 131.2, source: 'NOAA SWPC observed data', timestamp: '2025-06-21T15:00:00Z' }), {
    f107: '150', kp: '2.7', ap: '12', ssn: '131', sourceLine: 'NOAA SWPC observed data — 2025-06-21T15:00:00Z',
  });
  assert.deepEqual(solarFigures({ f107: 0, kp: 0, ap: 0, source: 'Manual advanced-options input' }), {
    f107: '0', kp: '0.0', ap: '0', ssn: '—', sourceLine: 'Manual advanced-options input',
  });
  assert.deepEqual(solarFigures(null), { f107: '—', kp: '—', ap: '—', ssn: '—', sourceLine: '' });
});

test('missing settings read as the settings table defaults; an unknown path selection is the short path', () => {
  const settings = { manual_f107: 0, solar_source: 'Manual' };
  assert.deepEqual(
    [settingNumber(settings, 'manual_f107'), settingText(settings, 'solar_source'), settingText(settings, 'path_mode'),
      settingNumber(settings, 'manual_kp'), settingNumber(settings, 'manual_ap')],
    [0, 'Manual', 'Short path', 2, 7],
  );
  assert.equal(pathSelection({ path_mode: 'Compare both' }), 'Compare both');
  assert.equal(pathSelection({ path_mode: 'Sideways' }), 'Short path');
  assert.equal(pathSelection(undefined), 'Short path');
});
