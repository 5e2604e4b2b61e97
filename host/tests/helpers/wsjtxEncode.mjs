// WSJT-X datagrams built field by field in the protocol's Qt data-stream layout (big-endian integers,
// texts as a 32-bit length and UTF-8 bytes), for tests that need calls and grids the capture lacks.
const MAGIC = 0xadbccbda;

function u32(n) {
  const b = Buffer.alloc(4);
  b.writeUInt32BE(n >>> 0);
  return b;
}

function u64(n) {
  const b = Buffer.alloc(8);
  b.writeBigUInt64BE(BigInt(n));
  return b;
}

function text(s) {
  const bytes = Buffer.from(String(s), 'utf8');
  return Buffer.concat([u32(bytes.length), bytes]);
}

const bool = (v) => Buffer.from([v ? 1 : 0]);

function header(type, id = 'WSJT-X') {
  return [u32(MAGIC), u32(2), u32(type), text(id)];
}

/** A Status message (type 1). */
export function wsjtxStatus({ dxCall = '', dxGrid = '', dialHz = 14074000, mode = 'FT8', report = '', deCall = 'K1ABC', deGrid = 'FN42' } = {}) {
  return Buffer.concat([
    ...header(1),
    u64(dialHz), text(mode), text(dxCall), text(report), text(mode),
    bool(false), bool(false), bool(true), u32(1500), u32(1500),
    text(deCall), text(deGrid), text(dxGrid),
  ]);
}

/** A Decode message (type 2): `message` is the decoded text, `timeMs` the time of day it carries. */
export function wsjtxDecode({ message = 'CQ DL1ABC JO62', snr = -12, deltaTime = 0.2, deltaHz = 1234, timeMs = 0 } = {}) {
  const dt = Buffer.alloc(8);
  dt.writeDoubleBE(deltaTime);
  const snrBytes = Buffer.alloc(4);
  snrBytes.writeInt32BE(snr);
  return Buffer.concat([...header(2), bool(true), u32(timeMs), snrBytes, dt, u32(deltaHz), text('~'), text(message), bool(false), bool(false)]);
}
