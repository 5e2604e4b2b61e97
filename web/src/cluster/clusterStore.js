// What the viewer has received from the cluster session: every spot it has seen (kept across status
// polls, pruned by age and count) and the newest session lines for the raw console. state.clusterSpots
// is the list on screen; while paused it stays as it was and the received spots wait here.
import { integrationEventKey } from '../integrations/eventView.js';
import { state } from '../state/state.js';
import { clusterMaxAgeMinutes, mergeClusterSpots, normalizeClusterSpot } from './clusterSpots.js';

/** Session lines the raw console keeps. */
export const CONSOLE_LIMIT = 150;

let received = [];
let arrived = [];
let consoleEvents = [];
let consoleKeys = new Set();
let arrivals = 0;

/** Takes one "dxcluster" event of a poll (each event once): a spot for the list, a line for the console. */
export function takeClusterEvent(event, nowMs = Date.now()) {
  if (event?.type === 'spot' || event?.type === 'line') {
    const spot = normalizeClusterSpot(event, nowMs);
    if (spot) arrived.push({ ...spot, seq: ++arrivals });
  }
  const key = integrationEventKey(event);
  if (consoleKeys.has(key)) return;
  consoleKeys.add(key);
  consoleEvents.push(event);
  if (consoleEvents.length > CONSOLE_LIMIT) {
    consoleEvents = consoleEvents.slice(-CONSOLE_LIMIT);
    consoleKeys = new Set(consoleEvents.map(integrationEventKey));
  }
}

/**
 * The longest age any view may ask for: the filter field's or the setting's, whichever is longer, so
 * that raising the filter shows again what the setting alone would hide.
 */
export function retentionMinutes(filterField, setting) {
  return Math.max(clusterMaxAgeMinutes(filterField, setting), clusterMaxAgeMinutes('', setting));
}

/**
 * Merges the spots that arrived since the last call into what was received, prunes, and (unless the
 * viewer is paused) puts the result on screen, the selection following its spot to the new copy.
 */
export function updateClusterSpotsFromEvents({ nowMs = Date.now(), maxAgeMinutes } = {}) {
  received = mergeClusterSpots(received, arrived, {
    nowMs,
    maxAgeMinutes,
    ignoreBefore: state.clusterIgnoreBefore,
    selected: state.selectedClusterSpot,
  });
  arrived = [];
  if (!state.clusterPaused) showReceivedSpots();
}

/** Puts every received spot on screen (after a pause), the selection following its spot. */
export function showReceivedSpots() {
  state.clusterSpots = received;
  const selected = state.selectedClusterSpot;
  if (selected) state.selectedClusterSpot = received.find((s) => s.id === selected.id) ?? selected;
}

/** Forgets every spot received so far; spots received later still arrive. */
export function forgetClusterSpots() {
  received = [];
  arrived = [];
}

/** The console's events, oldest first. */
export function clusterConsoleEvents() {
  return consoleEvents;
}

/** Empties the console; later lines appear as they come. */
export function clearClusterConsole() {
  consoleEvents = [];
}

