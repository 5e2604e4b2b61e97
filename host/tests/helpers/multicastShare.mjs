// Runs inside a network namespace of its own (see integrations.test.mjs): starts the host with its
// WSJT-X listener on a multicast group, binds a second listener on the same group and port as
// GridTracker or JTAlert would, sends a Status datagram to the group through loopback while the host
// listens alone and two more once both listen, and prints what each side received as one JSON line.
import dgram from 'node:dgram';
import { makeHome, freePort, startHost } from './host.mjs';
import { captureDatagrams, udpSender, waitFor } from './udp.mjs';
import { scaled, HANG_MS } from './wait.mjs';

const GROUP = '239.255.42.99';
const PORT = 22370;

const home = makeHome();
home.writeConfig({ port: await freePort(), modules: { wsjtx: { enabled: true, address: GROUP, port: PORT } } });
const host = startHost(home);
await host.ready;
if (!host.url) throw new Error(`host did not start: ${host.stderr}`);
const status = async () => (await fetch(`${host.base}/api/status`)).json();
const wsjtx = (st) => st.events.filter((e) => e.source === 'wsjtx');

const tx = await udpSender({ multicastInterface: '127.0.0.1' });
const datagram = captureDatagrams().get('0038_Status.bin');
// First the host alone: Linux hands a group's datagrams to every socket bound to it once any socket
// joined the group on the interface they arrive on, so only while the host is the one listener does
// this show that the host itself joined on the loopback.
await tx.send(datagram, PORT, GROUP);
const alone = await waitFor(async () => wsjtx(await status()).length >= 1, { timeoutMs: scaled(HANG_MS) });

const other = dgram.createSocket({ type: 'udp4', reuseAddr: true });
let otherReceived = 0;
other.on('message', () => otherReceived++);
await new Promise((resolve) => other.bind(PORT, GROUP, resolve));
other.addMembership(GROUP, '127.0.0.1');

await tx.send(datagram, PORT, GROUP);
await tx.send(datagram, PORT, GROUP);
const s = await waitFor(async () => {
  const st = await status();
  return wsjtx(st).length >= 3 && otherReceived >= 2 ? st : null;
}, { timeoutMs: scaled(HANG_MS) });
const last = s ?? (await status());
const result = {
  receivedAlone: Boolean(alone),
  hostStatus: last.logger_status.wsjtx,
  hostCalls: wsjtx(last).map((e) => e.data.dx_call),
  otherReceived,
  log: s ? undefined : home.readLog(),
};
await tx.close();
other.close();
await host.stop();
home.cleanup();
console.log(JSON.stringify(result));
