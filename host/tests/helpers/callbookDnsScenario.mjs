// Run inside a network namespace of the test's own (`unshare -rn`, loopback only): the host's callbooks
// point at names no resolver can be reached for, so every login fails in name resolution without a
// packet leaving the namespace. Prints one JSON line with what the host answered, its callbook status
// and its diagnostic log.
import os from 'node:os';
import { makeHome, freePort, startHost } from './host.mjs';

const interfaces = Object.keys(os.networkInterfaces());
if (interfaces.some((name) => name !== 'lo')) {
  console.log(JSON.stringify({ refused: `not in a private network namespace: ${interfaces.join(', ')}` }));
  process.exit(0);
}

const home = makeHome();
home.writeConfig({ port: await freePort(), modules: { qrz: { enabled: true }, hamqth: { enabled: true } } });
const host = startHost(home, {
  env: { LUMIVAR_QRZ_URL: 'https://xmldata.callbook.invalid', LUMIVAR_HAMQTH_URL: 'https://hamqth.callbook.invalid' },
});
const out = {};
try {
  await host.ready;
  const ask = async (path, init) => {
    const res = await fetch(host.base + path, init);
    return { status: res.status, body: await res.text() };
  };
  const config = JSON.parse((await ask('/api/config')).body);
  Object.assign(config, {
    qrz_username: 'K1ABC', qrz_password: process.env.SCENARIO_QRZ_PASSWORD,
    hamqth_username: 'OK7MT', hamqth_password: process.env.SCENARIO_HAMQTH_PASSWORD, auto_callbook_lookup: true,
  });
  await ask('/api/config', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(config) });
  out.test = await ask('/api/callbook/test?service=qrz', { method: 'POST' });
  out.lookup = await ask('/api/callbook?call=K1ABC');
  out.status = await ask('/api/callbook/status');
} catch (err) {
  out.error = String(err);
} finally {
  await host.stop();
  out.log = home.readLog();
  home.cleanup();
}
console.log(JSON.stringify(out));
