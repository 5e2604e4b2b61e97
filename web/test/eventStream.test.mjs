// Reading the host's events from a cursor: every batch reaches the subscribers in order, the page keeps
// the newest events, a jump in sequence numbers is counted, and events the host no longer held are
// reported as missed.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { eventStreamStats, onEvents, PAGE_EVENT_LIMIT, takeEventPage } from '../src/integrations/eventStream.js';
import { state } from '../src/state/state.js';

const ev = (seq) => ({ time: '2024-05-01T18:04:09Z', source: 'wsjtx', type: 'decode', data: { message: `CQ ${seq}` }, seq });
const range = (from, to) => Array.from({ length: to - from + 1 }, (_, i) => ev(from + i));

test('batches in order, the newest kept, gaps and misses counted', async () => {
  state.integrationEvents = [];
  const batches = [];
  const stop = onEvents((events, info) => batches.push([events.map((e) => e.seq), info.missed]));

  // The first read is history: what the host's log dropped before the page opened is not a loss.
  await takeEventPage({ events: range(21, 520), next: 520, missed: 20 }, true);
  await takeEventPage({ events: range(521, 523), next: 523, missed: 0 });
  await takeEventPage({ events: [], next: 523, missed: 0 });
  assert.deepEqual(batches.map(([seqs, missed]) => [seqs.length, seqs[0], missed]), [[500, 21, 0], [3, 521, 0]]);
  assert.equal(state.integrationEvents.length, PAGE_EVENT_LIMIT);
  assert.equal(state.integrationEvents.at(-1).seq, 523);
  assert.equal(eventStreamStats.gaps, 0);
  assert.equal(eventStreamStats.cursor, 523);

  // Fallen behind: the host says how many it no longer held, and the rest follow on without a gap.
  await takeEventPage({ events: range(700, 701), next: 701, missed: 176 });
  assert.equal(eventStreamStats.missed, 176);
  assert.equal(state.integrationEventsMissed, 176);
  assert.equal(eventStreamStats.gaps, 0);
  // A hole the host did not report is a fault the counters show.
  await takeEventPage({ events: [ev(703)], next: 703, missed: 0 });
  assert.equal(eventStreamStats.gaps, 1);
  stop();
});
