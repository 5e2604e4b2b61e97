// The status strip at the foot of every page: the selected logger, the GPS position, the callbook and
// cluster sessions, and the Local, Internet and LAN lights.
import { $, setText } from '../core/dom.js';
import { liveContext } from '../overview/integrationStatus.js';
import { loggerLabel } from '../integrations/loggerDefs.js';
import { NETWORK_MODULES } from '../connectivity/networkModules.js';
import { refreshServiceOffNotes } from '../connectivity/serviceSwitch.js';

/** Modules that reach the internet: with none of them on, the Internet light is simply off. */
const INTERNET_KEYS = NETWORK_MODULES.filter((m) => m.kind === 'internet').map((m) => m.key);

function restricted(ctx) {
  return ctx.mode === 'offline' || ctx.mode === 'safe';
}

/**
 * The strip's texts for a live context: {logger, gps, callbook, cluster, lights: {local, internet, lan}},
 * a light being true (on), null (pending) or false (off).
 */
export function statusStripTexts(ctx) {
  const online = ctx.probeOnline;
  const on = (key) => ctx.modules?.[key]?.enabled === true;
  // A service that is switched off settles at "Off" at once: nothing is being checked for it.
  const callbookOff = !on('qrz') && !on('hamqth');
  const internetOff = !INTERNET_KEYS.some(on);
  let callbook;
  if (callbookOff && !restricted(ctx)) callbook = 'Off';
  else if (online === true) {
    const qrz = ctx.callbook?.qrz?.connected === true ? 'QRZ ' : '';
    const hamqth = ctx.callbook?.hamqth?.connected === true ? 'HamQTH' : '';
    callbook = (qrz + hamqth).trim() || 'Idle';
  } else {
    callbook = restricted(ctx) ? 'Disabled' : online === false ? 'Offline' : 'Checking';
  }
  let cluster;
  if (online === true && ctx.status?.cluster_connected === true) cluster = 'Connected';
  else if (!on('dxcluster') && !restricted(ctx)) cluster = 'Off';
  else cluster = restricted(ctx) ? 'Disabled' : online === false ? 'Offline' : 'Idle';
  return {
    logger: ctx.activeLogger && ctx.activeLogger !== 'manual' ? loggerLabel(ctx.activeLogger) : 'Manual',
    gps: ctx.gpsPortableActive ? ctx.gpsGrid || 'Tracking' : 'Inactive',
    callbook,
    cluster,
    lights: {
      local: true,
      internet: restricted(ctx) || internetOff ? false : online,
      lan: ctx.mode === 'lan' && ctx.status?.lan_remote_ready === true,
    },
  };
}

/** Sets a connection light's look: on (true), pending (null or undefined) or off (false). */
export function setConnectionLight(el, on) {
  if (!el) return;
  const look = on === true ? 'on' : on === false ? 'off' : 'pending';
  el.dataset.state = look;
  el.title = { on: 'Connected', off: 'Not connected or off', pending: 'Checking' }[look];
}

/** Redraws the status strip from the workspace. */
export function renderStatusStrip(ctx = liveContext()) {
  const t = statusStripTexts(ctx);
  refreshServiceOffNotes(ctx.modules, ctx.integrationActive && !restricted(ctx));
  setText('statusLoggerText', t.logger);
  setText('statusGpsText', t.gps);
  setText('statusCallbookText', t.callbook);
  setText('statusClusterText', t.cluster);
  setConnectionLight($('statusLocalLight'), t.lights.local);
  setConnectionLight($('statusInternetLight'), t.lights.internet);
  setConnectionLight($('statusLanLight'), t.lights.lan);
}
