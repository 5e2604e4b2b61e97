// Where other parts of the page join the integration start-up and the connectivity monitor. Each list
// is filled by the part that owns the work (the status poll, the callbook and cluster views) when it
// starts; until then the step is simply skipped. The live-status views (overview tiles, featured
// status, status strip) follow state/statusEvents.js, which every change here also notifies.
import { emitStatus } from '../state/statusEvents.js';

const readyListeners = [];
const statusRefreshers = [];
const connectivityListeners = [];
const callbookStatusListeners = [];
const statusListeners = [];
let callbookTester = null;
let clusterConnector = null;

/** fn(config) runs once the integration configuration has loaded in a served page (not Local /
 *  Offline): the 5-second status poll starts here. */
export function onIntegrationsReady(fn) {
  readyListeners.push(fn);
}

/** fn() refreshes the status (GET /api/status) once; may return a promise. */
export function onStatusRefresh(fn) {
  statusRefreshers.push(fn);
}

/** fn() runs whenever the connection may have changed (beside the live-status views). */
export function onConnectivityChange(fn) {
  connectivityListeners.push(fn);
}

/** fn(status) runs after every status poll, with the reply (state.integrationStatus). */
export function onStatusApplied(fn) {
  statusListeners.push(fn);
}

/** fn() redraws the callbook provider status. */
export function onCallbookStatusChange(fn) {
  callbookStatusListeners.push(fn);
}

/** fn(service) tests a callbook login ("qrz" or "hamqth"); resolves on success, rejects with the reason. */
export function setCallbookTester(fn) {
  callbookTester = fn;
}

/** fn() connects the DX cluster when it is not connected; rejects with the reason. */
export function setClusterConnector(fn) {
  clusterConnector = fn;
}

function runAll(list, ...args) {
  for (const fn of list) {
    try {
      fn(...args);
    } catch (err) {
      console.error('Integration hook failed:', err);
    }
  }
}

export function runIntegrationsReady(config) {
  runAll(readyListeners, config);
}

export async function runStatusRefresh() {
  for (const fn of statusRefreshers) {
    try {
      await fn();
    } catch (err) {
      console.error('Status refresh failed:', err);
    }
  }
}

export function notifyConnectivityChange() {
  runAll(connectivityListeners);
  emitStatus();
}

export function notifyStatusApplied(status) {
  runAll(statusListeners, status);
}

export function notifyCallbookStatusChange() {
  runAll(callbookStatusListeners);
  emitStatus();
}

/** The registered callbook login test, or null. */
export function callbookLoginTester() {
  return callbookTester;
}

/** The registered cluster connector, or null. */
export function clusterConnectorHook() {
  return clusterConnector;
}
