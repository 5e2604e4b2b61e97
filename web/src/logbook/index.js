// The Log Book tab: the current contact, the logger connector panel, the selected logger's activity and
// the imported ADIF records. initLogBook wires it once at start-up; the status poll and external
// updates keep it live.
import { $ } from '../core/dom.js';
import { onEvents } from '../integrations/eventStream.js';
import { addExternalUpdateListener, addStatusListener } from '../integrations/integrationHooks.js';
import { onChange } from '../settings/changeEvents.js';
import { DEF_BY_KEY } from '../settings/definitions.js';
import { commitSetting, currentSettingValue } from '../settings/settingControls.js';
import { setStatus } from '../shell/status.js';
import { onTabShown, renderShownOrIdle } from '../shell/tabs.js';
import { state } from '../state/state.js';
import { clearLogBookActivity, renderLogBookActivity } from './activity.js';
import { adifRecordContact, importADIF, renderADIFRecords } from './adifImport.js';
import { autoLookupLogBookCall } from './callbookHooks.js';
import { loadLoggerConfig, saveLoggerSettings, selectLogger, testSelectedLogger } from './connectorActions.js';
import { CONNECTOR_FIELD_IDS, markConnectorEdited, renderLogBookConnector } from './connectorPanel.js';
import {
  analyzeLogBookContact, clearLogBookContact, lookupLogBookContact, sendLogBookContact,
} from './contactActions.js';
import { readLogBookContact } from './contactForm.js';
import { renderContactIntelligence } from './intelligence.js';
import { updateLogBookFromExternal, updateLogBookFromStatus } from './liveContact.js';
import { renderContactReadiness, renderLogBook } from './renderLogBook.js';

export { setLogBookCallbook } from './callbookHooks.js';
export { normalizeLogContact, mergeLogContact, mergeLoggerLiveContact } from './logContact.js';
export { readLogBookContact, setLogBookFields } from './contactForm.js';
export { renderContactIntelligence } from './intelligence.js';
export { renderLogBook } from './renderLogBook.js';
export { updateLogBookFromExternal, updateLogBookFromStatus } from './liveContact.js';

/** The log book's selects of the external-update settings (they stay in step with every other control of the setting). */
const BEHAVIOR_SELECTS = [
  ['logPriority', 'external_input_priority'],
  ['logAutofill', 'logger_autofill_fields'],
  ['logRecalculate', 'auto_recalculate_external'],
];

function fillBehaviorSelects() {
  for (const [id, key] of BEHAVIOR_SELECTS) {
    const select = $(id);
    if (!select) continue;
    if (select.options.length === 0) {
      for (const choice of DEF_BY_KEY[key]?.choices ?? []) select.append(new Option(choice, choice));
    }
    select.value = String(currentSettingValue(key));
  }
}

/** A behaviour select changed: the setting takes the value everywhere. */
function syncLogBookBehavior(event) {
  const entry = BEHAVIOR_SELECTS.find(([id]) => id === event.target.id);
  if (!entry) return;
  commitSetting(entry[1], event.target.value, event.target);
  setStatus('Log Book analysis behavior updated.');
}

function onClick(id, fn) {
  $(id)?.addEventListener('click', fn);
}

function wireContactForm() {
  const edited = (event) => {
    const el = event.target;
    if ((el.id === 'logCall' || el.id === 'logGrid') && el.value !== el.value.toUpperCase()) {
      const at = el.selectionStart;
      el.value = el.value.toUpperCase();
      el.setSelectionRange?.(at, at);
    }
    state.loggerContact = readLogBookContact();
    renderContactReadiness();
    renderContactIntelligence();
  };
  $('logBookContact')?.addEventListener('input', edited);
  $('logBookContact')?.addEventListener('change', edited);
  const call = $('logCall');
  const lookup = (force) => {
    const grid = $('logGrid')?.value.trim() ?? '';
    autoLookupLogBookCall(call.value.trim().toUpperCase(), force, { preserveExistingGrid: Boolean(grid), existingGrid: grid })
      .catch((err) => console.warn('Log book lookup failed:', err));
  };
  call?.addEventListener('blur', () => lookup(false));
  call?.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') lookup(true);
  });
}

function wireRecords() {
  onClick('importAdifBtn', () => $('adifImportInput')?.click());
  $('adifImportInput')?.addEventListener('change', (event) => importADIF(event.target.files?.[0]));
  $('logBookFilterBand')?.addEventListener('change', renderADIFRecords);
  $('logBookRecords')?.addEventListener('click', (event) => {
    const button = event.target.closest?.('[data-adif-record]');
    if (!button) return;
    const contact = adifRecordContact(Number(button.dataset.adifRecord));
    if (!contact) return;
    state.loggerContact = contact;
    state.loggerEnrichedCall = '';
    renderLogBook();
    setStatus(`Loaded ${contact.callsign || 'the record'} from the imported log.`);
  });
}

/** Wires the Log Book tab and draws it; with a host, loads the logger settings. */
export function initLogBook() {
  fillBehaviorSelects();
  wireContactForm();
  wireRecords();
  $('logBookSoftware')?.addEventListener('change', (event) => selectLogger(event.target.value));
  for (const id of CONNECTOR_FIELD_IDS) {
    const edited = () => {
      markConnectorEdited(id);
      renderLogBookConnector();
    };
    $(id)?.addEventListener('input', edited);
    $(id)?.addEventListener('change', edited);
  }
  for (const [id] of BEHAVIOR_SELECTS) $(id)?.addEventListener('change', syncLogBookBehavior);
  onClick('logBookSaveBtn', saveLoggerSettings);
  onClick('logBookTestBtn', testSelectedLogger);
  onClick('logSendBtn', sendLogBookContact);
  onClick('logClearBtn', clearLogBookContact);
  onClick('logLookupBtn', lookupLogBookContact);
  onClick('logAnalyzeBtn', () => analyzeLogBookContact(false));
  onClick('logLookupAnalyzeBtn', () => analyzeLogBookContact(true));
  onClick('logBookActivityClearBtn', clearLogBookActivity);

  addStatusListener(
    (status) => {
      updateLogBookFromStatus(status);
      renderLogBookConnector();
      renderLogBookActivity();
    },
    { after: true },
  );
  addExternalUpdateListener(updateLogBookFromExternal);
  // The selected logger's activity follows the event stream, not only the status poll.
  let activityPending = false;
  onEvents(() => {
    if (activityPending) return;
    activityPending = true;
    requestAnimationFrame(() => {
      activityPending = false;
      renderLogBookActivity();
    });
  });
  onTabShown((name) => {
    if (name === 'logbook') renderLogBook();
  });
  onChange('setting', (key) => {
    if (key === null) fillBehaviorSelects();
    if (key === null || key === 'network_log_detail') renderLogBookActivity();
  });
  // Drawn again each time its tab is shown (above); until then, off the start-up path.
  renderShownOrIdle('logbook', renderLogBook);
  loadLoggerConfig();
}
