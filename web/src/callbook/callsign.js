// What counts as an amateur callsign worth looking up, and which contacts still lack a location.

const CALLSIGN_PATTERN = /^[A-Z0-9]{1,6}(?:\/[A-Z0-9]{1,6}){0,2}$/;

/**
 * True for a plausible amateur callsign: 3 to 20 characters once trimmed and upper-cased, one to three
 * "/"-separated parts of 1–6 letters or digits, at least one letter and one digit (K1ABC, DL/K1ABC/P).
 */
export function validCallsign(value) {
  const call = String(value ?? '').trim().toUpperCase();
  return call.length >= 3 && call.length <= 20 && CALLSIGN_PATTERN.test(call) && /[A-Z]/.test(call) && /\d/.test(call);
}

/** True when the contact's call is valid and any of its grid, qth, state or country is still empty. */
export function contactNeedsLocationEnrichment(contact) {
  if (!contact || typeof contact !== 'object' || !validCallsign(contact.callsign)) return false;
  return ['grid', 'qth', 'state', 'country'].some((key) => String(contact[key] ?? '').trim() === '');
}
