// The host's internet services against stand-ins on 127.0.0.1: NOAA SWPC products in every way they
// can fail, the three connectivity probes, the geocoder, the configuration endpoint over HTTP, the
// proxy and test certificates. Nothing here leaves the loopback interface.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withHost, callHost } from './helpers/host.mjs';
import { scaled, HANG_MS } from './helpers/wait.mjs';
import { makeTestCertificate } from './helpers/testCert.mjs';
import { startStandin, requestsFor } from './standins/httpStandin.mjs';
import { NOAA_PATHS, noaaRoutes } from './standins/noaaFixtures.mjs';

const USER_AGENT = 'ORVEX Lumivar/Beta v1.3.74';
const CAPTIVE = 'Unexpected response; a captive portal or filtering service may have intercepted the request';

const call = callHost;

const solarAt = (host, date = '2024-05-01T12:00:00.000Z') => call(host, `/api/solar?date=${encodeURIComponent(date)}`);

test('solar: every NOAA product missing, malformed, slow, huge or cut off still gives the documented record', async () => {
  const noaa = await startStandin(noaaRoutes());
  const fine = { ...noaa.routes };
  const faults = {
    missing: [{ status: 404, body: 'gone' }, /^HTTP 404$/],
    malformed: [{ body: '{"flux": [1, 2' }, /^malformed JSON reply$/],
    slow: [{ hang: true }, /timed out/i],
    partial: [{ cut: '[{"time_tag":"2024-05-01T20:00:00","fl' }, /./],
  };
  // The size limit is checked under a request limit far beyond any machine's time to send 9 MiB over
  // the loopback; the short limit above is for the stand-in that never answers.
  const sizeFaults = { huge: [{ huge: 9 * 2 ** 20 }, /^malformed JSON: reply larger than 8 MiB$/] };
  const observed = {
    f107: 152,
    kp: 2.33,
    ap: 7,
    ssn: 121,
    ssn_date: '2000-04-30',
    ssn_source: 'NOAA SWPC Daily Solar Data — SESC Sunspot Number',
    source: 'NOAA SWPC observed data + daily observed SSN',
    timestamp: '2024-05-01 18:00:00.000',
    forecast: false,
  };
  const archiveSSN = { ssn: 133, ssn_date: '2000-04-29', ssn_source: 'NOAA SWPC observed sunspot-number archive' };
  // Each product failing in each way, the others fine.
  const checkProductFaults = async (host, faults) => {
    for (const [name, [reply, errorText]] of Object.entries(faults)) {
      const check = async (product, expect) => {
        noaa.routes = { ...fine, ...product };
        const { status, body } = await solarAt(host);
        assert.equal(status, 200);
        expect(body, `${Object.keys(product)} ${name}`);
      };
      await check({ [NOAA_PATHS.flux]: reply }, (s, what) => {
        assert.equal(s.source, 'NOAA SWPC partial data + daily observed SSN', what);
        assert.deepEqual([s.f107, s.kp, s.ap, s.fallback, s.timestamp], [100, 2.33, 7, true, observed.timestamp], what);
        assert.match(s.error, /^F10\.7: /, what);
        assert.match(s.error.slice(7), errorText, what);
      });
      await check({ [NOAA_PATHS.kp]: reply }, (s, what) => {
        assert.equal(s.source, 'NOAA SWPC partial data + daily observed SSN', what);
        assert.deepEqual([s.f107, s.kp, s.ap, s.fallback, s.timestamp], [152, 2, 7, true, '2024-05-01T20:00:00'], what);
        assert.match(s.error.slice('Kp/Ap: '.length), errorText, what);
      });
      // A daily table that fails in any way hands over to the archive.
      await check({ [NOAA_PATHS.daily]: reply }, (s, what) => {
        assert.deepEqual(s, { ...observed, ...archiveSSN }, what);
      });
      await check({ [NOAA_PATHS.daily]: { status: 404 }, [NOAA_PATHS.archive]: reply }, (s, what) => {
        assert.equal(s.source, 'NOAA SWPC observed data', what);
        assert.equal(s.ssn, undefined, what);
        assert.equal(s.fallback, undefined, what);
        assert.match(s.error, /^Daily SSN: /, what);
        assert.match(s.error.slice('Daily SSN: '.length), errorText, what);
      });
    }
  };
  // A forecast that fails in any way falls back to observations.
  const ahead = new Date(Date.now() + 30 * 86400e3);
  const day = ahead.toISOString().slice(0, 10);
  const checkForecastFaults = async (host, faults) => {
    for (const [name, [reply]] of Object.entries(faults)) {
      noaa.routes = { ...noaaRoutes({ forecastDay: day }), [NOAA_PATHS.forecast]: reply };
      const { body } = await solarAt(host, ahead.toISOString());
      assert.equal(body.forecast, false, name);
      assert.equal(body.f107, 152, name);
    }
  };
  try {
    await withHost({ enabled: ['noaa'], env: { LUMIVAR_NOAA_URL: noaa.base, LUMIVAR_TEST_TIMINGS: 'outbound=3000' } }, async (host) => {
      assert.deepEqual((await solarAt(host)).body, observed);
      await checkProductFaults(host, faults);

      // Nothing reachable: the conservative record for the requested moment, naming all three failures.
      noaa.routes = {};
      const { body: none } = await solarAt(host, '2024-05-01T12:00:00.250Z');
      assert.deepEqual(none, {
        f107: 100,
        kp: 2,
        ap: 7,
        source: 'Network request failed; conservative fallback',
        timestamp: '2024-05-01T12:00:00Z',
        forecast: false,
        fallback: true,
        error: 'F10.7: HTTP 404; Kp/Ap: HTTP 404; Daily SSN: HTTP 404',
      });

      // A date a month ahead comes from the forecast; a forecast that fails falls back to observations.
      noaa.routes = noaaRoutes({ forecastDay: day });
      const { body: forecast } = await solarAt(host, ahead.toISOString());
      assert.deepEqual(forecast, {
        f107: 148,
        kp: 2.7,
        ap: 12,
        source: 'NOAA SWPC 45-day forecast',
        timestamp: '2024-05-01T00:00:00Z',
        forecast: true,
      });
      await checkForecastFaults(host, faults);

      const asked = requestsFor(noaa, NOAA_PATHS.flux)[0];
      assert.equal(asked.headers['user-agent'], USER_AGENT);
      assert.equal(asked.headers.accept, undefined);
      const status = (await call(host, '/api/status')).body;
      assert.ok(status.last_contact.noaa);
      assert.ok(status.network_evidence.includes('NOAA SWPC'));
    });
    await withHost({ enabled: ['noaa'], env: { LUMIVAR_NOAA_URL: noaa.base, LUMIVAR_TEST_TIMINGS: `outbound=${scaled(HANG_MS)}` } }, async (host) => {
      await checkProductFaults(host, sizeFaults);
      await checkForecastFaults(host, sizeFaults);
    });
  } finally {
    await noaa.close();
  }
});

test('solar and geocoding refuse while their modules are off; grids and coordinates need no network', async () => {
  await withHost({}, async (host) => {
    assert.deepEqual(await solarAt(host), {
      status: 403,
      body: 'NOAA access is disabled. Use manual solar values or enable NOAA in Integration settings.\n',
    });
    assert.deepEqual(await call(host, '/api/geocode?q=Atlantis'), {
      status: 403,
      body: 'Online place-name lookup is disabled. Enable Geocoding in Integration settings or use a grid/coordinates.\n',
    });
    assert.deepEqual(await call(host, '/api/geocode?q=91,%200'), (await call(host, '/api/geocode?q=Atlantis')));
    const grid = (await call(host, '/api/geocode?q=%20fn31pr%20')).body;
    assert.deepEqual([grid.label, grid.grid, grid.latitude.toFixed(6), grid.longitude.toFixed(6)], ['FN31PR', 'FN31PR', '41.729167', '-72.708333']);
    assert.equal((await call(host, '/api/geocode?q=fn31')).body.grid, 'FN31');
    assert.deepEqual((await call(host, '/api/geocode?q=51.5,%20-0.1')).body, { label: '51.5, -0.1', latitude: 51.5, longitude: -0.1, grid: 'IO91WM' });
    assert.deepEqual(await call(host, '/api/geocode?q=%20'), { status: 400, body: 'Enter a Maidenhead grid, coordinates, or place name.\n' });
  });
});

test('geocoding: found, not found, broken, unreadable coordinates and a service that is down', async () => {
  const places = {
    Hartford: [{ display_name: 'Hartford, Connecticut, United States', lat: '41.7638', lon: '-72.6851' }],
    Atlantis: [],
    Nowhere: [{ display_name: 'Nowhere', lat: 'north', lon: '10' }],
  };
  const nominatim = await startStandin({
    '/search': (req, url) => {
      const q = url.searchParams.get('q');
      if (q === 'Broken') return { status: 500, body: 'database down' };
      if (q === 'Garbage') return { body: '<html>' };
      return { body: JSON.stringify(places[q] ?? []) };
    },
  });
  try {
    await withHost({ enabled: ['geocoding'], env: { LUMIVAR_NOMINATIM_URL: nominatim.base } }, async (host) => {
      const found = await call(host, '/api/geocode?q=Hartford');
      assert.equal(found.status, 200);
      assert.deepEqual(found.body, { label: 'Hartford, Connecticut, United States', latitude: 41.7638, longitude: -72.6851, grid: 'FN31PS' });
      const cases = [
        ['Atlantis', 404, 'Location not found'],
        ['Garbage', 404, 'Location not found'],
        ['Broken', 502, 'Location service error'],
        ['Nowhere', 502, 'Location service error'],
      ];
      for (const [q, status, text] of cases) assert.deepEqual(await call(host, `/api/geocode?q=${q}`), { status, body: `${text}\n` }, q);
      await call(host, '/api/geocode?q=New%20Haven%20%26%20co');
      const sent = nominatim.requests.at(-1);
      assert.equal(sent.url, '/search?format=jsonv2&limit=1&q=New+Haven+%26+co');
      assert.equal(sent.headers['user-agent'], USER_AGENT);
      assert.equal(sent.headers['accept-language'], 'en');
      assert.equal(sent.headers.accept, undefined);
      assert.ok((await call(host, '/api/status')).body.network_evidence.includes('Online geocoding'));
    });
    await nominatim.close();
    await withHost({ enabled: ['geocoding'], env: { LUMIVAR_NOMINATIM_URL: nominatim.base } }, async (host) => {
      const down = await call(host, '/api/geocode?q=Hartford');
      assert.equal(down.status, 502);
      assert.match(down.body, /^Location lookup failed: .+/);
      assert.ok(!down.body.includes('q=Hartford'));
    });
  } finally {
    await nominatim.close().catch(() => {});
  }
});

test('connectivity: online, captive portal, provider only, offline and back', async () => {
  const probeRoutes = {
    '/connecttest.txt': { type: 'text/plain', body: 'Microsoft Connect Test' },
    '/help/example-domains': { type: 'text/html', body: '<html><title>Example Domains</title></html>' },
    [NOAA_PATHS.flux]: { body: '[{"time_tag":"2024-05-01T20:00:00","flux":"152"}]' },
  };
  const probes = await startStandin(probeRoutes);
  const env = {
    LUMIVAR_NCSI_URL: probes.base,
    LUMIVAR_IANA_URL: probes.base,
    LUMIVAR_NOAA_URL: probes.base,
    LUMIVAR_TEST_TIMINGS: 'connectivity=1500',
  };
  try {
    await withHost({ enabled: ['noaa'], env }, async (host) => {
      const check = async () => (await call(host, '/api/connectivity')).body;
      let r = await check();
      assert.deepEqual([r.online, r.provider_online, r.service, r.warning], [true, true, 'Connectivity check', '']);
      assert.deepEqual(r.probes.map((p) => [p.service, p.endpoint, p.online, p.status]), [
        ['Connectivity check', `${probes.base}/connecttest.txt`, true, 200],
        ['IANA HTTPS', `${probes.base}/help/example-domains`, true, 200],
        ['NOAA SWPC', `${probes.base}${NOAA_PATHS.flux}`, true, 200],
      ]);
      assert.ok(r.probes.every((p) => Number.isInteger(p.latency_ms) && p.latency_ms >= 0 && !('error' in p)));
      assert.match(r.checked_at, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$/);
      const sent = requestsFor(probes, '/connecttest.txt')[0].headers;
      assert.deepEqual([sent['user-agent'], sent['cache-control'], sent.accept], [USER_AGENT, 'no-cache', undefined]);

      // Only the provider answers; a 404 page is a stranger's answer, a 503 is an HTTP failure.
      probes.routes = { ...probeRoutes, '/connecttest.txt': { status: 503 }, '/help/example-domains': { status: 404 } };
      r = await check();
      assert.deepEqual([r.online, r.provider_online, r.service, r.warning], [true, true, 'NOAA SWPC', '']);
      assert.deepEqual(r.probes.map((p) => [p.status, p.error]), [[503, 'HTTP 503'], [404, CAPTIVE], [200, undefined]]);

      probes.routes = { '/connecttest.txt': probeRoutes['/connecttest.txt'] };
      r = await check();
      assert.deepEqual([r.online, r.provider_online, r.service], [true, false, 'Connectivity check']);
      assert.equal(r.warning, 'General internet access is available, but NOAA SWPC did not respond to the current probe.');

      // A captive portal answers the plain-HTTP probe with its own page while the others never answer.
      probes.routes = { '/connecttest.txt': { type: 'text/html', body: '<html>Sign in to the hotel network</html>' }, '/help/example-domains': { hang: true }, [NOAA_PATHS.flux]: { hang: true } };
      r = await check();
      assert.deepEqual([r.online, r.provider_online, r.service], [false, false, 'Internet']);
      assert.equal(r.error, `Connectivity check: ${CAPTIVE}; IANA HTTPS: Connection timed out; NOAA SWPC: Connection timed out`);
      let status = (await call(host, '/api/status')).body;
      assert.equal(status.cluster_login_state, 'offline');
      assert.equal(status.cluster_last_error, r.error);
      const failed = status.events.filter((e) => e.source === 'internet' && e.type === 'connectivity_failed').at(-1);
      assert.equal(failed.data.error, r.error);
      assert.equal(failed.data.probes.length, 3);

      // The stand-in goes away: every probe fails to connect. Then it comes back.
      await probes.close();
      r = await check();
      assert.equal(r.online, false);
      assert.deepEqual(r.error.split('; ').map((e) => e.split(':')[0]), ['Connectivity check', 'IANA HTTPS', 'NOAA SWPC']);
      await probes.reopen();
      probes.routes = probeRoutes;
      r = await check();
      assert.equal(r.online, true);
      status = (await call(host, '/api/status')).body;
      assert.ok(status.network_evidence.includes('Internet probe'));
      const ok = status.events.filter((e) => e.type === 'connectivity_ok').at(-1);
      assert.deepEqual(ok.data, { latency_ms: r.latency_ms, provider_online: true, service: 'Connectivity check' });

      assert.deepEqual(await call(host, '/api/connectivity', { method: 'POST' }), { status: 405, body: 'GET required\n' });
    });
  } finally {
    await probes.close().catch(() => {});
  }
});

test('outbound requests: upper-case HTTP_PROXY is used, loopback never goes through it', async () => {
  // The proxy stand-in answers for the NOAA host itself, so nothing is forwarded anywhere.
  const proxy = await startStandin({ [NOAA_PATHS.flux]: { body: '[{"flux":"152"}]' } });
  const ncsi = await startStandin({ '/connecttest.txt': { type: 'text/plain', body: 'Microsoft Connect Test' } });
  try {
    const env = {
      HTTP_PROXY: proxy.base,
      LUMIVAR_NCSI_URL: ncsi.base,
      LUMIVAR_NOAA_URL: 'http://noaa.swpc.invalid',
      LUMIVAR_TEST_TIMINGS: 'connectivity=1500',
    };
    await withHost({ enabled: ['noaa'], env }, async (host) => {
      const r = (await call(host, '/api/connectivity')).body;
      assert.equal(r.probes[0].online, true);
      assert.equal(r.probes[2].online, true, JSON.stringify(r.probes[2]));
      assert.deepEqual(proxy.requests.map((q) => q.url), [`http://noaa.swpc.invalid${NOAA_PATHS.flux}`]);
      assert.equal(requestsFor(ncsi, '/connecttest.txt').length, 1);
    });
  } finally {
    await proxy.close();
    await ncsi.close();
  }
});

test('HTTPS with a test certificate: trusted only through LUMIVAR_CA_FILE', async () => {
  const { cert, tls, cleanup } = makeTestCertificate();
  const iana = await startStandin({ '/help/example-domains': { type: 'text/html', body: 'Example Domains' } }, { tls });
  const env = { LUMIVAR_IANA_URL: iana.base, LUMIVAR_TEST_TIMINGS: 'connectivity=3000' };
  try {
    await withHost({ enabled: ['noaa'], env }, async (host) => {
      const r = (await call(host, '/api/connectivity')).body;
      assert.equal(r.probes[1].online, false);
      assert.match(r.probes[1].error, /certificate/i);
    });
    await withHost({ enabled: ['noaa'], env: { ...env, LUMIVAR_CA_FILE: cert } }, async (host) => {
      const r = (await call(host, '/api/connectivity')).body;
      assert.equal(r.probes[1].online, true, JSON.stringify(r.probes[1]));
      assert.equal(r.service, 'IANA HTTPS');
    });
  } finally {
    await iana.close();
    cleanup();
  }
});

test('configuration over HTTP: bodies over 1 MiB are refused, GET never carries a secret', async () => {
  await withHost({}, async (host) => {
    const post = (body) => call(host, '/api/config', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body });
    const huge = JSON.stringify({ callsign: 'A'.repeat(2 ** 20) });
    assert.deepEqual(await post(huge), { status: 400, body: 'Invalid configuration\n' });
    const current = (await call(host, '/api/config')).body;
    const saved = await post(JSON.stringify({
      ...current,
      lan_auth_token: 'station-secret',
      qrz_username: 'K1ABC',
      qrz_password: 'qrz-secret',
      remember_qrz_password: true,
      dx_cluster_password: 'dx-secret',
    }));
    assert.equal(saved.status, 200);
    assert.equal(saved.body.message, 'Configuration saved and enabled services were applied immediately. Shack-network access was reapplied using the saved adapter, port, and token.');
    const res = await fetch(`${host.base}/api/config`);
    const text = await res.text();
    for (const secret of ['station-secret', 'qrz-secret', 'dx-secret', 'dpapi:']) assert.ok(!text.includes(secret), secret);
    const shown = JSON.parse(text);
    assert.deepEqual([shown.lan_auth_token_saved, shown.qrz_password_saved, shown.qrz_username], [true, true, 'K1ABC']);
    assert.deepEqual(await call(host, '/api/config', { method: 'DELETE' }), { status: 405, body: 'GET or POST required\n' });
  });
});
