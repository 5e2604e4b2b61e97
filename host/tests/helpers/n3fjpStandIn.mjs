// An N3FJP API server on 127.0.0.1, written from the API's documented commands: it answers the program
// query, the band/mode/frequency query and reads of the entry fields, stores updates, and after a
// CALLTAB action tells subscribed clients with a CALLTABEVENT. It records every command it received.
import net from 'node:net';

const unescapeXML = (s) => s.replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&#34;|&quot;/g, '"').replace(/&#39;|&apos;/g, "'").replace(/&amp;/g, '&');
const escapeXML = (s) => String(s).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
const element = (block, name) => block.match(new RegExp(`<${name}>([\\s\\S]*?)</${name}>`, 'i'))?.[1];

/**
 * Starts the stand-in with the entry fields `fields` (control name → text). Resolves to
 * {port, commands, updates, fields, close}; `updates` lists {control, value} of every UPDATE.
 */
export async function startN3FJPStandIn(fields = {}) {
  const state = { fields: { ...fields }, commands: [], updates: [], band: '20', mode: 'SSB', mhz: '14.250' };
  const subscribed = new Set();
  const sockets = new Set();
  const server = net.createServer((sock) => {
    sockets.add(sock);
    sock.on('close', () => {
      sockets.delete(sock);
      subscribed.delete(sock);
    });
    sock.on('error', () => {});
    let pending = '';
    sock.on('data', (chunk) => {
      pending += chunk.toString('utf8');
      let end;
      while ((end = pending.toUpperCase().indexOf('</CMD>')) !== -1) {
        const block = pending.slice(0, end + 6).trim();
        pending = pending.slice(end + 6);
        state.commands.push(block);
        const reply = answer(block, sock);
        if (reply) sock.write(`${reply}\r\n`);
      }
    });
  });
  function answer(block, sock) {
    const upper = block.toUpperCase();
    if (upper.startsWith('<CMD><PROGRAM>')) {
      return "<CMD><PROGRAMRESPONSE><PGM>N3FJP's Amateur Contact Log</PGM><VER>6.7</VER><APIVER>2.2</APIVER></CMD>";
    }
    if (upper.startsWith('<CMD><SETUPDATESTATE>')) {
      if (/TRUE/i.test(element(block, 'VALUE') ?? '')) subscribed.add(sock);
      return '';
    }
    if (upper.startsWith('<CMD><READBMF>')) {
      return `<CMD><READBMFRESPONSE><BAND>${state.band}</BAND><MODE>${state.mode}</MODE><MHZ>${state.mhz}</MHZ></CMD>`;
    }
    if (upper.startsWith('<CMD><READ>')) {
      const control = (element(block, 'CONTROL') ?? '').toUpperCase();
      return `<CMD><READRESPONSE><CONTROL>${control}</CONTROL><VALUE>${escapeXML(state.fields[control] ?? '')}</VALUE></CMD>`;
    }
    if (upper.startsWith('<CMD><UPDATE>')) {
      const control = (element(block, 'CONTROL') ?? '').toUpperCase();
      const value = unescapeXML(element(block, 'VALUE') ?? '');
      state.fields[control] = value;
      state.updates.push({ control, value });
      return '';
    }
    if (upper.startsWith('<CMD><ACTION>') && /CALLTAB/i.test(block)) {
      const event = `<CMD><CALLTABEVENT><CALL>${escapeXML(state.fields.TXTENTRYCALL ?? '')}</CALL><BAND>${state.band}</BAND><MODE>${state.mode}</MODE></CMD>\r\n`;
      for (const s of subscribed) s.write(event);
      return '';
    }
    return '';
  }
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    port: server.address().port,
    commands: state.commands,
    updates: state.updates,
    fields: state.fields,
    async close() {
      for (const s of sockets) s.destroy();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}
