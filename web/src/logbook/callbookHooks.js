// Where the callbook plugs into the log book. Until the callbook sets them, look-ups do nothing and a
// contact's details are taken as they are; the log book works without a callbook in every mode.

const hooks = {
  autoLookup: null,
  lookup: null,
  needsEnrichment: null,
  locationFallback: null,
};

/**
 * Sets the callbook's share of the log book (each optional):
 * - autoLookup(call, force, options) → the automatic look-up in the "logbook" context (options
 *   `preserveExistingGrid`, `existingGrid`); resolves to the applied result or null.
 * - lookup(call, service) → a fresh look-up through one service ("auto", "qrz", "hamqth"), applied in
 *   the "logbook" context; rejects with the message to show.
 * - needsEnrichment(contact) → true when a valid call still lacks grid, qth, state or country.
 * - locationFallback(contact) → the contact completed from its own grid, coordinates or names.
 */
export function setLogBookCallbook(parts = {}) {
  for (const key of Object.keys(hooks)) {
    if (key in parts) hooks[key] = typeof parts[key] === 'function' ? parts[key] : null;
  }
}

/** The automatic look-up of a log-book call; null without a callbook. */
export async function autoLookupLogBookCall(call, force = false, options = {}) {
  return hooks.autoLookup ? hooks.autoLookup(call, force, options) : null;
}

/** A forced look-up; without a callbook it fails with a message the operator can act on. */
export async function lookupLogBookCall(call, service) {
  if (!hooks.lookup) throw new Error('Callbook lookup is not available in this build.');
  return hooks.lookup(call, service);
}

/** Whether a contact should be looked up; false without a callbook. */
export function logBookContactNeedsEnrichment(contact) {
  return hooks.needsEnrichment ? Boolean(hooks.needsEnrichment(contact)) : false;
}

/** The contact with a location derived from its details, or the contact itself without a callbook. */
export function logBookLocationFallback(contact) {
  return hooks.locationFallback ? hooks.locationFallback(contact) || contact : contact;
}
