// The integration settings form without a page: what it fills, what it sends, what it refuses to send,
// and what it remembers after a save.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { blankIntegrationConfig } from '../src/integrationSettings/blankConfig.js';
import { collectIntegrationConfig, integrationSaveProblem } from '../src/integrationSettings/collectConfig.js';
import { fillFields } from '../src/integrationSettings/formFields.js';
import { modulePortProblem } from '../src/integrationSettings/moduleTable.js';
import { configAfterSave } from '../src/integrationSettings/saveConfig.js';

/** A form as a map of field id → value; module-table fields start as the table draws them. */
function formFor(config) {
  const fields = new Map();
  const access = { get: (id) => fields.get(id), set: (id, v) => fields.set(id, v) };
  fillFields(config, access);
  for (const [key, entry] of Object.entries(config.modules ?? {})) {
    access.set(`moduleEnabled_${key}`, entry.enabled === true);
    if (entry.address !== undefined) access.set(`moduleAddress_${key}`, entry.address);
    if (entry.port !== undefined) access.set(`modulePort_${key}`, String(entry.port));
  }
  return access;
}

// The configuration as GET /api/config returns it: no password, no token, only the saved flags.
function fromHost() {
  const c = blankIntegrationConfig();
  c.lan_auth_token_saved = true;
  c.qrz_username = 'K1ABC';
  c.qrz_password_saved = true;
  c.remember_qrz_password = true;
  c.browser_launch_mode = 'edge_app';
  c.dx_cluster_host = 'dxc.example.org';
  c.gps_baud = 0;
  c.modules.n3fjp = { enabled: true, address: '10.0.0.5', port: 1100, protocol: 'n3fjp_tcp' };
  c.modules.retired = { enabled: true };
  return c;
}

test('fill: secrets stay empty, missing values take the form defaults', () => {
  const form = formFor({ ...fromHost(), port: 0, bind_address: '' });
  assert.equal(form.get('lanAuthTokenInput'), '');
  assert.equal(form.get('qrzPasswordInput'), '');
  assert.equal(form.get('integrationPortInput'), '17835');
  assert.equal(form.get('bindAddressInput'), '127.0.0.1');
  assert.equal(form.get('browserLaunchModeSelect'), 'edge_app');
  assert.equal(form.get('rememberQrzPasswordInput'), true);
});

test('collect: the stored token and browser preference are kept, typed values and the table go over', () => {
  const working = fromHost();
  const form = formFor(working);
  form.set('integrationGridInput', ' fn31pr ');
  form.set('integrationCallsignInput', ' K1ABC ');
  form.set('qrzPasswordInput', ' secret with spaces ');
  form.set('moduleEnabled_noaa', true);
  form.set('moduleAddress_wsjtx', ' 127.0.0.2 ');
  form.set('modulePort_wsjtx', '2240');
  const sent = collectIntegrationConfig(working, form);
  assert.equal(sent.lan_auth_token, '');
  assert.equal('lan_auth_token_clear' in sent, false);
  assert.equal('lan_auth_token_saved' in sent, false);
  assert.equal(sent.browser_launch_mode, 'edge_app');
  assert.equal(sent.grid, 'FN31PR');
  assert.equal(sent.callsign, 'K1ABC');
  assert.equal(sent.qrz_password, ' secret with spaces ');
  assert.equal(sent.dx_cluster_host, 'dxc.example.org');
  assert.deepEqual(sent.modules.noaa, { enabled: true, url: '', address: '', port: 0 });
  assert.deepEqual(sent.modules.wsjtx, { enabled: false, address: '127.0.0.2', port: 2240, url: '' });
  assert.deepEqual(sent.modules.n3fjp, working.modules.n3fjp);
  assert.equal('retired' in sent.modules, false);
  assert.deepEqual([sent.gps_baud, sent.gps_stale_seconds, sent.browser_preference_version], [4800, 15, 3]);

  form.set('clearLanTokenInput', true);
  assert.equal(collectIntegrationConfig(working, form).lan_auth_token_clear, true);
  form.set('lanAuthTokenInput', ' new-token ');
  const typed = collectIntegrationConfig(working, form);
  assert.deepEqual([typed.lan_auth_token, 'lan_auth_token_clear' in typed], ['new-token', false]);
});

test('collect: the GPS members come from the GPS panel controls, device paths as written', () => {
  const working = { ...fromHost(), gps_port: 'COM3', gps_baud: 9600, gps_stale_seconds: 20, gps_auto_apply: false };
  const form = formFor(working);
  const gps = (sent) => [sent.gps_port, sent.gps_baud, sent.gps_auto_connect, sent.gps_auto_apply, sent.gps_auto_recalculate, sent.gps_stale_seconds];
  // No GPS panel on the page: the working values go back unchanged.
  assert.deepEqual(gps(collectIntegrationConfig(working, form)), ['COM3', 9600, false, false, false, 20]);

  const byID = '/dev/serial/by-id/usb-u-blox_AG_GNSS_Receiver-if00';
  form.set('gpsPortSelect', ` ${byID} `);
  form.set('gpsBaudSelect', '38400');
  form.set('gpsAutoConnect', true);
  form.set('gpsAutoApply', true);
  form.set('gpsAutoRecalculate', true);
  form.set('gpsStaleSeconds', '');
  assert.deepEqual(gps(collectIntegrationConfig(working, form)), [byID, 38400, true, true, true, 20]);
  // A typed threshold goes as typed, so the host can refuse one out of range.
  form.set('gpsStaleSeconds', '2');
  assert.equal(collectIntegrationConfig(working, form).gps_stale_seconds, 2);
});

test('checks before sending', () => {
  const ok = { bind_address: '192.168.1.20', allow_shack_network: true, lan_auth_token: '' };
  const allInterfaces = 'All-interface binding is not allowed. Choose 127.0.0.1 for local use or a specific shack-network adapter address.';
  const adapter = 'Select a specific active shack-network adapter before enabling remote access.';
  const token = 'Enter a station access token before enabling shack-network access.';
  const cases = [
    [{ bind_address: '0.0.0.0' }, {}, allInterfaces],
    [{ bind_address: ' :: ' }, {}, allInterfaces],
    [{ bind_address: '[::]' }, {}, allInterfaces],
    [{ ...ok, bind_address: '127.0.0.1' }, { tokenSaved: true }, adapter],
    [{ ...ok, bind_address: '[::1]' }, { tokenSaved: true }, adapter],
    [ok, {}, token],
    [ok, { tokenSaved: true }, ''],
    [{ ...ok, lan_auth_token_clear: true }, { tokenSaved: true }, token],
    [{ ...ok, lan_auth_token: 'typed' }, {}, ''],
    [{ bind_address: '127.0.0.1', allow_shack_network: false, lan_auth_token: '' }, {}, ''],
  ];
  for (const [config, options, want] of cases) assert.equal(integrationSaveProblem(config, options), want, JSON.stringify(config));
  assert.equal(modulePortProblem({ wsjtx: { port: 2237 }, n1mm: { port: 0 }, generic_udp: { port: 1 } }), 'N1MM+ UDP port must be a whole number from 1 to 65535.');
  assert.equal(modulePortProblem({ wsjtx: { port: 2237 }, n1mm: { port: 65535 }, generic_udp: { port: 1 } }), '');
});

test('after a save the page keeps flags, never the secrets', () => {
  const previous = { lan_auth_token_saved: true, qrz_password_saved: true, hamqth_password_saved: false };
  const sent = {
    lan_auth_token: '',
    qrz_password: '',
    remember_qrz_password: true,
    hamqth_password: 'typed',
    remember_hamqth_password: true,
    remember_dx_cluster_password: false,
  };
  const next = configAfterSave(sent, previous);
  assert.deepEqual(
    [next.lan_auth_token_saved, next.qrz_password_saved, next.hamqth_password_saved, next.dx_cluster_password_saved],
    [true, true, true, false],
  );
  for (const key of ['lan_auth_token', 'qrz_password', 'hamqth_password']) assert.equal(key in next, false, key);
  assert.equal(configAfterSave({ ...sent, lan_auth_token_clear: true }, previous).lan_auth_token_saved, false);
  assert.equal(configAfterSave({ ...sent, remember_qrz_password: false }, previous).qrz_password_saved, false);
});
