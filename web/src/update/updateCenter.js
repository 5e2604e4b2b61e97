// Check, download and launch of an update, each by the operator's hand from the update card. The host
// reads the manifest, verifies the installer's SHA-256 digest and starts only a verified installer;
// the page shows what it was told and asks before each step.
import { errorText, hostJSON } from '../connectivity/hostRequest.js';
import { $ } from '../core/dom.js';
import { INTEGRATION_ACTIVE } from '../shell/pageMode.js';
import { setStatus } from '../shell/status.js';
import { state } from '../state/state.js';
import { updateCheckStatus, updateCheckText, updateDownloadText } from './updateText.js';

// The host's own limit for a download is 30 minutes; the page waits a little longer for its answer.
const DOWNLOAD_TIMEOUT_MS = 35 * 60 * 1000;

function output(text, append = false) {
  const el = $('updateOutput');
  if (!el) return;
  el.textContent = append && el.textContent ? `${el.textContent}\n${text}` : text;
}

function enable(id, on) {
  const button = $(id);
  if (button) button.disabled = !on;
}

/** Asks the host whether the configured manifest names a newer version. */
export async function checkUpdates() {
  if (!INTEGRATION_ACTIVE) {
    output('Update checking requires internet access.');
    return;
  }
  enable('downloadUpdateBtn', false);
  enable('launchUpdateBtn', false);
  state.lastUpdateCheck = null;
  state.verifiedUpdate = null;
  output('Checking the configured HTTPS manifest…');
  try {
    const reply = await hostJSON('/api/update/check', { method: 'POST' });
    state.lastUpdateCheck = reply;
    output(updateCheckText(reply));
    enable('downloadUpdateBtn', reply?.available === true);
    setStatus(updateCheckStatus(reply));
  } catch (err) {
    output(`Update check failed: ${errorText(err)}`);
    setStatus('Update check failed.');
  }
}

/** Downloads the checked version's installer after the operator agrees; the host keeps it only when
 *  its digest matches the manifest. */
export async function downloadVerifiedUpdate() {
  const check = state.lastUpdateCheck;
  if (!check) {
    window.alert('Check for updates first.');
    return;
  }
  const version = check.manifest?.version ?? '';
  if (!window.confirm(`Download LUMIVAR by ORVEX ${version}? The file will be accepted only if its SHA-256 checksum matches the manifest.`)) return;
  enable('downloadUpdateBtn', false);
  output('\nDownloading and verifying installer…', true);
  try {
    const reply = await hostJSON('/api/update/download', { method: 'POST', timeoutMs: DOWNLOAD_TIMEOUT_MS });
    state.verifiedUpdate = reply;
    enable('launchUpdateBtn', reply?.verified === true);
    output(updateDownloadText(reply), true);
    setStatus('The update installer downloaded and passed SHA-256 verification.');
  } catch (err) {
    output(`Download failed: ${errorText(err)}`, true);
    enable('downloadUpdateBtn', true);
    setStatus('Update download or verification failed.');
  }
}

/** Starts the installer verified in this session after the operator agrees. */
export async function launchVerifiedUpdate() {
  if (state.verifiedUpdate?.verified !== true) return;
  if (!window.confirm('Launch the verified installer now? Save your work and close the analyzer before completing setup.')) return;
  try {
    const reply = await hostJSON('/api/update/launch', { method: 'POST' });
    output(reply?.message || 'Verified installer launched.', true);
    setStatus('Verified update installer launched.');
  } catch (err) {
    window.alert(`Could not launch the verified installer:\n\n${errorText(err)}`);
  }
}

/** Wires the card's three buttons. */
export function initUpdateCenter() {
  $('checkUpdatesBtn')?.addEventListener('click', checkUpdates);
  $('downloadUpdateBtn')?.addEventListener('click', downloadVerifiedUpdate);
  $('launchUpdateBtn')?.addEventListener('click', launchVerifiedUpdate);
}
