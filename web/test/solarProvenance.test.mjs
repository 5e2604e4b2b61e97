// What the page says about a solar record's source and age, and what it keeps when a refresh fails.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { solarProvenance, noaaTimeMs } from '../src/solar/solarProvenance.js';
import { fallbackSolarRecord, manualSolarRecord, offlineSolarRecord } from '../src/solar/solarRecord.js';
import { recordAfterRefresh, solarStatusText } from '../src/solar/loadSolar.js';
import { solarTexts } from '../src/overview/overviewCards.js';
import { staleSolarNote } from '../src/solar/solarStaleness.js';
import { solarFollowDue, SOLAR_FOLLOW_MS } from '../src/solar/initSolar.js';

const NOW = Date.UTC(2025, 5, 21, 14, 35);
const FUTURE = Date.UTC(2099, 5, 21, 12, 0);
// NOAA's Kp product writes its time without a zone; it is UTC.
const observed = { f107: 151, kp: 6.67, ap: 111, source: 'NOAA SWPC observed data', timestamp: '2025-06-21 14:00:00.000', forecast: false };

test('each record names its source and only NOAA data carries an age', () => {
  const cases = [
    [observed, 'NOAA SWPC 14:00 UTC · 35 min old'],
    [{ ...observed, fallback: true, source: 'NOAA SWPC partial data', error: 'Kp/Ap: HTTP 503' }, 'NOAA SWPC 14:00 UTC · 35 min old · partly baseline (Kp/Ap: HTTP 503)'],
    [{ ...observed, forecast: true, source: 'NOAA SWPC 45-day forecast', timestamp: '2025-07-20T00:00:00Z' }, 'NOAA SWPC forecast for 2025-07-20'],
    // Made-up records carry the analysis instant as time stamp; it must not read as an update time.
    [manualSolarRecord({ manual_f107: 180 }, FUTURE), 'manual'],
    [offlineSolarRecord({}, FUTURE), 'baseline — no NOAA data'],
    [fallbackSolarRecord('Network request failed', FUTURE), 'baseline — no NOAA data · Network request failed'],
    [{ f107: 100, kp: 2, ap: 7, source: 'Network request failed; conservative fallback', timestamp: '2099-06-21T12:00:00Z', fallback: true, error: 'F10.7: timeout; Kp/Ap: timeout' }, 'baseline — no NOAA data · F10.7: timeout; Kp/Ap: timeout'],
    [null, 'Conditions not loaded'],
  ];
  for (const [record, line] of cases) assert.equal(solarProvenance(record, NOW).line, line, JSON.stringify(record));
  assert.equal(solarTexts(offlineSolarRecord({}, FUTURE), NOW).updated, 'baseline — no NOAA data');
  assert.ok(!/Updated/.test(solarTexts(fallbackSolarRecord('x', FUTURE), NOW).updated));
  assert.equal(noaaTimeMs('2025-06-21T14:00:00+02:00'), Date.UTC(2025, 5, 21, 12, 0));
  assert.ok(Number.isNaN(noaaTimeMs('soon')));
});

test('a failed refresh keeps the last NOAA values with their age and a warning', () => {
  const failed = fallbackSolarRecord('Network request failed', NOW);
  const kept = recordAfterRefresh(failed, observed);
  assert.deepEqual([kept.f107, kept.kp, kept.ap, kept.timestamp], [151, 6.67, 111, observed.timestamp]);
  assert.equal(kept.refreshError, 'Network request failed');
  assert.equal(
    solarProvenance(kept, NOW).line,
    'NOAA SWPC 14:00 UTC · 35 min old · refresh failed (Network request failed); showing the last values received',
  );
  assert.match(solarStatusText(kept, NOW), /^NOAA refresh failed: Network request failed\. Keeping the values of NOAA SWPC 14:00 UTC \(35 min old\)\.$/);
  // A second failure replaces the reason, it does not stack it.
  assert.equal(recordAfterRefresh(fallbackSolarRecord('HTTP 502', NOW), kept).refreshError, 'HTTP 502');
  // Without earlier NOAA values the baseline is used, and it is never called "loaded".
  assert.equal(recordAfterRefresh(failed, null), failed);
  assert.equal(recordAfterRefresh(failed, manualSolarRecord({}, NOW)), failed);
  assert.equal(solarStatusText(failed, NOW), 'No NOAA data (Network request failed): using the baseline F10.7 100, Kp 2, Ap 7.');
  // A good reply replaces the kept values, warning and all.
  const fresh = { ...observed, timestamp: '2025-06-21 14:30:00.000', kp: 7 };
  assert.equal(recordAfterRefresh(fresh, kept), fresh);
  assert.equal(solarStatusText(fresh, NOW), 'Solar conditions from NOAA SWPC 14:30 UTC.');
});

test('results from other solar values are marked; the page follows NOAA only while it shows NOAA values', () => {
  assert.equal(staleSolarNote(observed, observed), '');
  assert.equal(staleSolarNote(observed, { ...observed, refreshError: 'HTTP 502' }), '');
  assert.equal(staleSolarNote(null, observed), '');
  assert.equal(
    staleSolarNote(fallbackSolarRecord('x', NOW), observed),
    'Calculated with older solar data (baseline — no NOAA data); the page now holds NOAA SWPC 14:00 UTC. Calculate again to update.',
  );
  assert.ok(staleSolarNote(observed, { ...observed, kp: 7, timestamp: '2025-06-21 14:30:00.000' }));

  const noaaOn = { settings: {}, integrationConfig: { modules: { noaa: { enabled: true } } }, solar: observed };
  const due = NOW - SOLAR_FOLLOW_MS;
  assert.equal(solarFollowDue(noaaOn, NOW, due, true), true);
  assert.equal(solarFollowDue(noaaOn, NOW, due + 1, true), false, 'not before the interval');
  assert.equal(solarFollowDue(noaaOn, NOW, due, false), false, 'no host');
  assert.equal(solarFollowDue({ ...noaaOn, settings: { solar_source: 'Manual' } }, NOW, due, true), false);
  assert.equal(solarFollowDue({ ...noaaOn, integrationConfig: { modules: {} } }, NOW, due, true), false);
  assert.equal(solarFollowDue({ ...noaaOn, solar: { ...observed, forecast: true, source: 'NOAA SWPC 45-day forecast' } }, NOW, due, true), false);
});
