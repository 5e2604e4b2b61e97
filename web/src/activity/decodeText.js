// What a WSJT-X/JTDX decode says about the station that sent it: the standard FT8/FT4 messages are
// "CQ [modifier] CALL [GRID]", "TO FROM GRID", "TO FROM report", "TO FROM RRR/RR73/73". The station
// heard is always the sender; a grid is taken only when the message carries one (RR73 looks like a
// locator and is not).

const GRID = /^[A-R]{2}[0-9]{2}$/;
const CALL = /^[A-Z0-9]{1,6}(?:\/[A-Z0-9]{1,6}){0,2}$/;
const NOT_GRIDS = new Set(['RR73']);

function plainCall(token) {
  // A hashed call is written in angle brackets: <K1ABC>.
  const t = token.replace(/^<(.*)>$/, '$1');
  return CALL.test(t) && /[0-9]/.test(t) && /[A-Z]/.test(t) ? t : '';
}

const gridOf = (token) => (token && GRID.test(token) && !NOT_GRIDS.has(token) ? token : '');

/**
 * The sender of a decoded message: {call, grid, cq, to} or null when the text is no standard message.
 * `cq` is true for a CQ call; `to` is the station called (empty for CQ).
 */
export function parseDecodeText(text) {
  const words = String(text ?? '').trim().toUpperCase().split(/\s+/).filter(Boolean);
  if (words.length < 2 || words.length > 5) return null;
  if (words[0] === 'CQ' || words[0] === 'QRZ') {
    // "CQ K1ABC FN42", "CQ DX K1ABC FN42", "CQ POTA K1ABC", "CQ 290 K1ABC FN42".
    let at = 1;
    if (words.length >= 3 && !plainCall(words[1]) && plainCall(words[2])) at = 2;
    const call = plainCall(words[at]);
    if (!call) return null;
    return { call, grid: gridOf(words[at + 1]), cq: true, to: '' };
  }
  const to = plainCall(words[0]);
  const call = plainCall(words[1]);
  if (!to || !call) return null;
  return { call, grid: gridOf(words[2]), cq: false, to };
}
