// Typed values checked against one table of ranges: the antenna editor, the antenna importers, the
// settings form, the integration settings and the analysis date give the same answer for the same value.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { checkField } from '../src/core/fieldRanges.js';
import { antennaFromForm, newAntennaForm } from '../src/antennas/antennaRecord.js';
import { checkImportedAntennas } from '../src/antennas/antennaFiles.js';
import { parseAntennaJSON } from '../src/antennas/antennaJson.js';
import { DEF_BY_KEY } from '../src/settings/definitions.js';
import { checkSettingInput } from '../src/settings/settingValues.js';
import { integrationFieldProblem } from '../src/integrationSettings/collectConfig.js';
import { analysisYearProblem, parseFieldTime } from '../src/shell/analysisTime.js';

// [field, typed, accepted value or the message]
const CASES = [
  ['height_agl_ft', '35.5', 35.5],
  ['height_agl_ft', '1000000000', 'Height above ground must be from 0 to 1000 ft (got “1000000000”).'],
  ['height_agl_ft', 'abc', 'Height above ground must be from 0 to 1000 ft (got “abc”).'],
  ['height_agl_ft', '20 ft', 'Height above ground must be from 0 to 1000 ft (got “20 ft”).'],
  ['power_w', '1500', 1500],
  ['power_w', '1e12', 'Transmitter power must be from 0.001 to 10000 W (got “1e12”).'],
  ['power_w', '-5', 'Transmitter power must be from 0.001 to 10000 W (got “-5”).'],
  ['feedline_loss_db', '-50', 'Feedline loss must be from 0 to 30 dB (got “-50”).'],
  ['gain_override_dbi', '-3.5', -3.5],
  ['gain_override_dbi', '99', 'Gain must be from -30 to 30 dBi (got “99”).'],
  ['orientation_deg', '360', 360],
  ['orientation_deg', '9999', 'Azimuth must be from 0 to 360° (got “9999”).'],
  ['elements', '1000', 'Yagi elements must be a whole number from 2 to 30 (got “1000”).'],
  ['elements', '3.5', 'Yagi elements must be a whole number from 2 to 30 (got “3.5”).'],
  ['manual_f107', '180', 180],
  ['manual_f107', '99999', 'Manual F10.7 must be from 50 to 400 sfu (got “99999”).'],
  ['manual_f107', '-50', 'Manual F10.7 must be from 50 to 400 sfu (got “-50”).'],
  ['manual_kp', '20', 'Manual Kp must be from 0 to 9 (got “20”).'],
  ['manual_kp', '-5', 'Manual Kp must be from 0 to 9 (got “-5”).'],
  ['manual_ap', '400', 400],
  ['manual_ap', '401', 'Manual Ap must be from 0 to 400 (got “401”).'],
  ['reliability_pct', '9999', 'Target reliability must be from 10 to 99% (got “9999”).'],
];

const ANTENNA_FIELDS = ['height_agl_ft', 'power_w', 'feedline_loss_db', 'gain_override_dbi', 'orientation_deg', 'elements'];

test('one table answers for the editor, the importers and the settings form', () => {
  for (const [field, typed, want] of CASES) {
    const label = `${field} ${typed}`;
    const checked = checkField(field, typed);
    assert.deepEqual(checked, typeof want === 'number' ? { ok: true, value: want } : { ok: false, message: want }, label);

    if (ANTENNA_FIELDS.includes(field)) {
      const form = { ...newAntennaForm(), name: 'Test', [field]: typed };
      if (typeof want === 'number') {
        assert.equal(antennaFromForm(form)[field], field === 'orientation_deg' ? want % 360 : want, label);
        continue;
      }
      assert.throws(() => antennaFromForm(form), { message: want, field }, label);
      // The same value in a file is refused, naming the file, the antenna and the field.
      const file = JSON.stringify([{ name: 'Beam', bands: ['20'], antenna_type: 'Yagi Antenna', elements: 3, [field]: Number(typed) }]);
      if (Number.isFinite(Number(typed))) {
        const records = parseAntennaJSON(file, 'station.json');
        if (records[0][field] === Number(typed)) {
          assert.throws(() => checkImportedAntennas(records, 'station.json'), {
            message: `station.json, antenna 1 (“Beam”), field ${field}: ${want.replace(/“.*”/, `“${Number(typed)}”`)}`,
          }, label);
        }
      }
    } else {
      const result = checkSettingInput(DEF_BY_KEY[field], typed);
      assert.deepEqual(result, typeof want === 'number' ? { ok: true } : { ok: false, message: want }, label);
    }
  }
  // An emptied field keeps the page's rule (stored as 0) rather than being refused.
  assert.deepEqual(checkSettingInput(DEF_BY_KEY.manual_f107, ''), { ok: true });
  assert.equal(antennaFromForm({ ...newAntennaForm(), name: 'T', height_agl_ft: '' }).height_agl_ft, 0);
  // A sound file passes untouched.
  const sound = parseAntennaJSON(JSON.stringify([{ name: 'Dipole', bands: ['40'], power_w: 100, height_agl_ft: 40 }]), 'ok.json');
  assert.equal(checkImportedAntennas(sound, 'ok.json'), sound);
});

test('integration settings: out-of-range ports are refused, never replaced; grid, call and address checked', () => {
  const good = { port: 17835, dx_cluster_port: 7373, gps_stale_seconds: 15, grid: 'FN31pr', callsign: 'K1ABC', update_manifest_url: 'https://example.org/m.json' };
  assert.equal(integrationFieldProblem(good), null);
  assert.equal(integrationFieldProblem({ ...good, grid: '', callsign: '', update_manifest_url: '' }), null);
  // A mirror on this computer may use plain http, as the host allows.
  assert.equal(integrationFieldProblem({ ...good, update_manifest_url: 'http://127.0.0.1:8080/m.json' }), null);
  const cases = [
    [{ port: 0 }, 'integrationPortInput', 'Server port must be a whole number from 1024 to 65535 (got “0”).'],
    [{ port: 80 }, 'integrationPortInput', 'Server port must be a whole number from 1024 to 65535 (got “80”).'],
    [{ port: 'abc' }, 'integrationPortInput', 'Server port must be a whole number from 1024 to 65535 (got “abc”).'],
    [{ dx_cluster_port: 0 }, 'clusterPort', 'DX cluster port must be a whole number from 1 to 65535 (got “0”).'],
    [{ gps_stale_seconds: 0 }, 'gpsStaleSeconds', 'GPS stale time must be a whole number from 3 to 300 s (got “0”).'],
    [{ grid: 'ZZ99ZZ' }, 'integrationGridInput', /^Grid “ZZ99ZZ” is not a locator/],
    [{ callsign: '!!!@@@ ###' }, 'integrationCallsignInput', /^Call sign “!!!@@@ ###” is not a call sign/],
    [{ update_manifest_url: 'ftp://example' }, 'updateManifestUrlInput', 'Update address must be an https:// address (got “ftp://example”).'],
    [{ update_manifest_url: 'http://example.org/m.json' }, 'updateManifestUrlInput', /https/],
  ];
  for (const [change, id, message] of cases) {
    const problem = integrationFieldProblem({ ...good, ...change });
    assert.equal(problem?.id, id, JSON.stringify(change));
    if (message instanceof RegExp) assert.match(problem.message, message);
    else assert.equal(problem.message, message);
  }
});

test('analysis dates: four-digit years stay as typed; years outside the model are refused', () => {
  assert.equal(new Date(parseFieldTime('0050-06-01T00:00')).toISOString(), '0050-06-01T00:00:00.000Z');
  assert.equal(new Date(parseFieldTime('1999-12-31T23:55')).toISOString(), '1999-12-31T23:55:00.000Z');
  assert.ok(Number.isNaN(parseFieldTime('2025-04-31T00:00')));
  for (const [typed, problem] of [
    ['2025-06-21T15:00', ''],
    ['1950-01-01T00:00', ''],
    ['2050-12-31T23:55', ''],
    ['2099-06-21T12:00', 'Analysis year 2099 is outside 1950–2050, the years the model\'s sun position and solar indices hold for.'],
    ['9999-01-01T00:00', /^Analysis year 9999 is outside/],
    ['0050-06-01T00:00', /^Analysis year 0050 is outside/],
  ]) {
    const got = analysisYearProblem(parseFieldTime(typed));
    if (problem instanceof RegExp) assert.match(got, problem, typed);
    else assert.equal(got, problem, typed);
  }
});
