// Country look-ups through the real host: one call and a batch from the installed country file, and a
// host whose country file is missing, which says so once in its diagnostic log and answers every call
// "not found" instead of failing.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { callHost, withHost } from './helpers/host.mjs';

const bulk = (host, calls) =>
  callHost(host, '/api/dxcc/bulk', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ calls }) });

test('one call and a batch from the installed country file', { skip: !existsSync('/usr/share/hamradio-files/cty.dat') && 'hamradio-files is not installed' }, async () => {
  await withHost({}, async (host) => {
    const one = await callHost(host, '/api/dxcc?call=vp2e%2Fk1abc');
    assert.equal(one.status, 200);
    assert.deepEqual([one.body.call, one.body.entity, one.body.continent, one.body.cq_zone, one.body.available], ['VP2E/K1ABC', 'Anguilla', 'NA', 8, true]);
    const many = await bulk(host, ['ZS6ABC', 'K1ABC/MM', 'VK2DEF']);
    assert.equal(many.status, 200);
    assert.deepEqual(many.body.results.map((r) => r.entity ?? null), ['South Africa', null, 'Australia']);
    assert.equal((await callHost(host, '/api/dxcc')).status, 400);
    assert.equal((await bulk(host, 'K1ABC')).status, 400);
  });
});

test('without a country file the host says so once and answers every call "not found"', async () => {
  await withHost({ env: { LUMIVAR_CTY_FILE: '/nonexistent/cty.dat' } }, async (host, home) => {
    const one = await callHost(host, '/api/dxcc?call=VK2DEF');
    assert.equal(one.status, 200);
    assert.deepEqual([one.body.found, one.body.available], [false, false]);
    const many = await bulk(host, ['VK2DEF', 'ZS6ABC']);
    assert.deepEqual([many.body.available, many.body.results.map((r) => r.found)], [false, [false, false]]);
    const notices = home.readLog().split('\n').filter((line) => line.includes('/nonexistent/cty.dat'));
    assert.equal(notices.length, 1, notices.join('\n'));
  });
});
