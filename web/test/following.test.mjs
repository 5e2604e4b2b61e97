// Following live sources without interrupting the operator: what a change would do under each policy,
// a call and its grid settling into one change, an ignored value staying ignored, and the page's own
// write-back not coming back as a change.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import {
  answerNotice, currentNotice, noteWrittenBack, planChange, proposeExternalTarget, resetFollowing, setFollowCommit,
  setFollowTiming,
} from '../src/integrations/following.js';
import { state } from '../src/state/state.js';

const SETTINGS = { external_input_priority: 'Ask before replacing', logger_autofill_fields: 'Call, grid, band, mode' };
let commits;

beforeEach(() => {
  resetFollowing();
  commits = [];
  setFollowCommit(async (u) => {
    commits.push(`${u.call}|${u.grid}|${u.band}|${u.mode}`);
    state.dxCall = u.call || state.dxCall;
    return true;
  });
  setFollowTiming({ settle: 40 });
  state.settings = { ...SETTINGS };
  state.dxCall = '';
});

test('what a change would do under each priority and policy', () => {
  const screen = { call: 'W1AW', grid: 'FN31', band: '', mode: '' };
  const incoming = { source: 'wsjtx', call: 'DL1ABC', grid: 'JO62', band: '20', mode: '' };
  const cases = [
    ['ask replaces: notice', {}, { fields: { call: 'DL1ABC', grid: 'JO62', band: '20' }, asks: true }],
    ['always follow', { follow_wsjtx: 'Always follow' }, { fields: { call: 'DL1ABC', grid: 'JO62', band: '20' }, asks: false }],
    ['never', { follow_wsjtx: 'Never' }, null],
    ['the loggers policy does not cover WSJT-X', { follow_loggers: 'Never' }, { fields: { call: 'DL1ABC', grid: 'JO62', band: '20' }, asks: true }],
    ['fill blanks only', { external_input_priority: 'Fill blanks only' }, { fields: { band: '20' }, asks: false }],
    ['prefer logger data', { external_input_priority: 'Prefer logger data' }, { fields: { call: 'DL1ABC', grid: 'JO62', band: '20' }, asks: false }],
    ['manual inputs only', { external_input_priority: 'Manual inputs only' }, null],
    ['band and mode only', { logger_autofill_fields: 'Band and mode only' }, { fields: { band: '20' }, asks: false }],
  ];
  for (const [name, over, want] of cases) assert.deepEqual(planChange(incoming, screen, { ...SETTINGS, ...over }), want, name);
  // The same values (case ignored) are no change at all, so a Status every cycle asks nothing.
  assert.equal(planChange({ source: 'wsjtx', call: 'w1aw', grid: 'fn31' }, screen, SETTINGS), null);
});

test('a call and the grid that follows it are one change', async () => {
  const first = proposeExternalTarget('wsjtx', { call: 'DL1ABC', band: '20' });
  const second = proposeExternalTarget('wsjtx', { call: 'DL1ABC', grid: 'JO62' });
  assert.equal(await first, null, 'joined by the grid');
  assert.equal(await second, true);
  assert.deepEqual(commits, ['DL1ABC|JO62|20|']);

  // A call whose grid never comes is applied alone once the settle time is over; another call in the
  // meantime replaces it, without the previous station's grid.
  state.settings.follow_wsjtx = 'Always follow';
  const lone = proposeExternalTarget('wsjtx', { call: 'OK7MT' });
  const other = proposeExternalTarget('wsjtx', { call: 'ZS6XYZ' });
  assert.equal(await lone, null);
  assert.equal(await other, true);
  assert.deepEqual(commits.slice(1), ['ZS6XYZ|||']);
});

test('an ignored value is not offered again until another arrives', async () => {
  state.dxCall = 'W1AW';
  await proposeExternalTarget('wsjtx', { call: 'DL1ABC', grid: 'JO62' });
  assert.match(currentNotice(), /WSJT-X.*DX callsign DL1ABC, DX destination JO62/);
  await answerNotice('ignore');
  for (let i = 0; i < 4; i++) await proposeExternalTarget('wsjtx', { call: 'DL1ABC', grid: 'JO62' });
  assert.equal(currentNotice(), '', 'four more Status messages, no notice');
  assert.deepEqual(commits, []);
  await proposeExternalTarget('wsjtx', { call: 'JA1XYZ', grid: 'PM95' });
  assert.match(currentNotice(), /JA1XYZ/);
  await answerNotice('accept');
  assert.deepEqual(commits, ['JA1XYZ|PM95||']);
});

test("the page's own write-back is not a new change", async () => {
  state.dxCall = 'W1AW';
  noteWrittenBack('fldigi', { call: 'dl1abc', grid: 'JO62' });
  await proposeExternalTarget('fldigi', { call: 'DL1ABC', grid: 'JO62' });
  await proposeExternalTarget('fldigi', { call: 'DL1ABC' });
  assert.equal(currentNotice(), '');
  await proposeExternalTarget('fldigi', { call: 'OK7MT', grid: 'JO70' });
  assert.match(currentNotice(), /OK7MT/);
});
