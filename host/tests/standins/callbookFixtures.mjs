// QRZ XML and HamQTH as stand-in routes, written from the element sets the host reads: sessions,
// errors, "Session Timeout", subscription-limited records, a default namespace and a DOCTYPE. One
// stand-in can serve both (QRZ at /xml/current/, HamQTH at /xml.php).

export const QRZ_PATH = '/xml/current/';
export const HAMQTH_PATH = '/xml.php';

const qrzDoc = (inner) =>
  `<?xml version="1.0" encoding="utf-8" ?>\n<!DOCTYPE QRZDatabase>\n<QRZDatabase version="1.34" xmlns="http://xmldata.qrz.com">${inner}</QRZDatabase>\n`;
const hamqthDoc = (inner) => `<?xml version="1.0"?>\n<HamQTH version="2.8" xmlns="https://www.hamqth.com">${inner}</HamQTH>\n`;
const xmlText = (s) => String(s).replace(/&/g, '&amp;').replace(/</g, '&lt;');
const elements = (record) => Object.entries(record).map(([k, v]) => `<${k}>${xmlText(v)}</${k}>`).join('');

/** A QRZ record with a grid and user-supplied coordinates. */
export const QRZ_K1ABC = {
  call: 'K1ABC', fname: 'Pat', name: 'Smith', addr1: '1 Main St', addr2: 'Hartford', state: 'CT', zip: '06101',
  country: 'United States', ccode: '291', grid: 'FN31pr', lat: '41.763700', lon: '-72.685100', geoloc: 'user', dxcc: '291',
};

/** A HamQTH record with a grid and coordinates. */
export const HAMQTH_OK7MT = {
  callsign: 'ok7mt', nick: 'Petr', qth: 'Neratovice', country: 'Czech Republic', adr_name: 'Petr Hlozek',
  adr_city: 'Neratovice', adr_country: 'Czech Republic', grid: 'jo70gg', latitude: '50.07', longitude: '14.42',
};

/**
 * The QRZ XML service. `records` maps a call to its Callsign members; `subscriber: false` answers
 * limited records and a non-subscriber SubExp. The returned object holds `route` (a stand-in reply
 * function), the counters `logins` and `lookups`, and `expire()` to time every session out.
 */
export function fakeQRZ({ username = 'K1ABC', password = 'hunter2&qrz secret', records = {}, subscriber = true } = {}) {
  const keys = new Set();
  const service = { logins: 0, lookups: 0, records, password, subscriber };
  const session = (inner) => `<Session>${inner}<GMTime>Sun Aug 16 03:51:47 2024</GMTime></Session>`;
  service.expire = () => keys.clear();
  service.route = (req, url) => {
    const q = url.searchParams;
    if (q.has('username')) {
      service.logins++;
      if (q.get('username') !== username || q.get('password') !== service.password) {
        return { type: 'text/xml', body: qrzDoc(session('<Error>Username/password incorrect</Error>')) };
      }
      const key = `f00d${service.logins}c4bd29f3923f3bacf02c532d7bd9`;
      keys.add(key);
      const subExp = service.subscriber ? 'Wed Jan 1 12:34:03 2025' : 'non-subscriber';
      return { type: 'text/xml', body: qrzDoc(session(`<Key>${key}</Key><Count>17</Count><SubExp>${subExp}</SubExp>`)) };
    }
    service.lookups++;
    const key = q.get('s') ?? '';
    if (!keys.has(key)) return { type: 'text/xml', body: qrzDoc(session('<Error>Session Timeout</Error>')) };
    const call = q.get('callsign') ?? '';
    const record = service.records[call];
    if (!record) return { type: 'text/xml', body: qrzDoc(session(`<Key>${key}</Key><Error>Not found: ${xmlText(call)}</Error>`)) };
    const shown = service.subscriber ? record : { call: record.call, fname: record.fname, name: record.name, addr2: record.addr2, country: record.country };
    const message = service.subscriber ? '' : '<Message>A subscription is required to access the complete record.</Message>';
    return { type: 'text/xml', body: qrzDoc(`<Callsign>${elements(shown)}</Callsign>${session(`<Key>${key}</Key><Count>18</Count>${message}`)}`) };
  };
  return service;
}

/** The HamQTH service, with the same shape as fakeQRZ. */
export function fakeHamQTH({ username = 'OK7MT', password = "petr's hamqth pass", records = {} } = {}) {
  const ids = new Set();
  const service = { logins: 0, lookups: 0, records, password };
  service.expire = () => ids.clear();
  service.route = (req, url) => {
    const q = url.searchParams;
    if (q.has('u')) {
      service.logins++;
      if (q.get('u') !== username || q.get('p') !== service.password) {
        return { type: 'text/xml', body: hamqthDoc('<session><error>Wrong user name or password</error></session>') };
      }
      const id = `09b0ae90050be03c452ad235a1f2915ad684393${service.logins}`;
      ids.add(id);
      return { type: 'text/xml', body: hamqthDoc(`<session><session_id>${id}</session_id></session>`) };
    }
    service.lookups++;
    if (!ids.has(q.get('id') ?? '')) {
      return { type: 'text/xml', body: hamqthDoc('<session><error>Session does not exist or expired</error></session>') };
    }
    const record = service.records[q.get('callsign') ?? ''];
    if (!record) return { type: 'text/xml', body: hamqthDoc('<session><error>Callsign not found</error></session>') };
    return { type: 'text/xml', body: hamqthDoc(`<search>${elements(record)}</search>`) };
  };
  return service;
}

/** Stand-in routes for both services. */
export function callbookRoutes(qrz, hamqth) {
  return { [QRZ_PATH]: (req, url) => qrz.route(req, url), [HAMQTH_PATH]: (req, url) => hamqth.route(req, url) };
}
