// The form's bond with the page: reading and writing its fields, the dirty mark, and switching its
// controls off where integrations cannot run.
import { $, setText } from '../core/dom.js';
import { state } from '../state/state.js';
import { CLEAR_TOKEN_ID } from './formFields.js';
import { FORM_CONTAINERS } from './formMarkup.js';

const DIRTY_TEXT = 'Unsaved changes. Press SAVE to save, apply, and fetch enabled services.';
const CLEAN_TEXT = 'No unapplied changes.';

/** Field accessor over the page: check boxes read and take booleans, other controls text. */
export const pageFields = {
  get(id) {
    const el = $(id);
    if (!el) return undefined;
    return el.type === 'checkbox' ? el.checked : el.value;
  },
  set(id, value) {
    const el = $(id);
    if (!el) return;
    if (el.type === 'checkbox') {
      el.checked = value === true;
    } else {
      el.value = value;
    }
  },
};

// Whether the working configuration came from the host. Until it does, the form holds only the page's
// defaults, and sending it would replace the operator's settings with them.
let loadedFromHost = false;

/** Records that the working configuration is the host's. */
export function markConfigLoadedFromHost() {
  loadedFromHost = true;
}

/** True once the working configuration came from the host. */
export function configLoadedFromHost() {
  return loadedFromHost;
}

const SAVED_SECRETS = [
  ['lanAuthTokenInput', 'lan_auth_token_saved'],
  ['qrzPasswordInput', 'qrz_password_saved'],
  ['hamqthPasswordInput', 'hamqth_password_saved'],
  ['clusterPassword', 'dx_cluster_password_saved'],
];

/** Empties the secret fields and the token-removal box; each secret field's placeholder says whether
 *  the host holds a saved value. A stored secret is never shown. */
export function clearSecretFields() {
  for (const [id, flag] of SAVED_SECRETS) {
    pageFields.set(id, '');
    const el = $(id);
    if (el) el.placeholder = state.integrationConfig?.[flag] === true ? 'Saved — leave empty to keep' : '';
  }
  pageFields.set(CLEAR_TOKEN_ID, false);
}

/** Shows a text as the form's apply status. */
export function setApplyStatus(text) {
  setText('integrationApplyStatus', text);
}

/** Marks the form dirty (changes not yet saved) or clean, and the buttons and action bar with it. */
export function markIntegrationDirty(dirty) {
  state.integrationDirty = Boolean(dirty);
  for (const id of ['saveIntegrationBtn', 'resetIntegrationBtn']) {
    const button = $(id);
    if (button) button.disabled = !state.integrationDirty || button.dataset.locked === 'true';
  }
  $('integrationActionBar')?.classList.toggle('dirty', state.integrationDirty);
  setApplyStatus(state.integrationDirty ? DIRTY_TEXT : CLEAN_TEXT);
}

/** Every input, selector and button of the form, on or off. The mode selector, the switch button and
 *  the event view live outside the form and stay usable. */
export function setIntegrationControlsDisabled(disabled) {
  for (const container of FORM_CONTAINERS) {
    for (const el of $(container)?.querySelectorAll('input, select, button, textarea') ?? []) {
      el.disabled = disabled;
      el.dataset.locked = String(disabled);
    }
  }
}

/** Calls fn on every change of an input or selector inside the form. */
export function onFormChange(fn) {
  for (const container of FORM_CONTAINERS) {
    const el = $(container);
    el?.addEventListener('input', fn);
    el?.addEventListener('change', fn);
  }
}
