// One redraw of the whole log book: the contact form and its readiness, the connector panel, the
// contact summary, the selected logger's activity and the imported records.
import { setText } from '../core/dom.js';
import { state } from '../state/state.js';
import { renderLogBookActivity } from './activity.js';
import { renderADIFRecords } from './adifImport.js';
import { renderLogBookConnector } from './connectorPanel.js';
import { contactReadiness, setLogBookFields } from './contactForm.js';
import { renderContactIntelligence } from './intelligence.js';

/** Shows whether the contact is ready to analyse. */
export function renderContactReadiness(contact = state.loggerContact) {
  const { text, cls } = contactReadiness(contact);
  const badge = setText('logBookContactState', text);
  if (badge) badge.className = `badge ${cls}`.trim();
}

/** Redraws every part of the log book from the workspace. */
export function renderLogBook() {
  setLogBookFields(state.loggerContact);
  renderContactReadiness();
  renderLogBookConnector();
  renderContactIntelligence();
  renderLogBookActivity();
  renderADIFRecords();
}
