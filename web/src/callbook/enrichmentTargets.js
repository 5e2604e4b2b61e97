// Where the callbook meets the views that own a contact. The log book owns its contact record (and the
// normaliser and merge rule for it); the cluster viewer owns its spots. Each registers here when it
// starts, so a lookup or an offline fall-back in its context can read the contact and hand back the
// completed one, and the callbook never reaches into their modules.

/**
 * Merge rule of contact details: a copy of `base` overwritten by every value of `incoming` that is not
 * empty text, null, missing or the number 0. The log book's own mergeLogContact replaces it when the
 * log book registers (setContactTools); both follow the same rule.
 */
function fillFrom(base, incoming) {
  const out = { ...(base && typeof base === 'object' ? base : {}) };
  for (const [key, value] of Object.entries(incoming && typeof incoming === 'object' ? incoming : {})) {
    if (value === undefined || value === null || value === 0) continue;
    if (typeof value === 'string' && value.trim() === '') continue;
    out[key] = value;
  }
  return out;
}

const tools = {
  normalize: (map) => ({ ...(map && typeof map === 'object' ? map : {}) }),
  merge: fillFrom,
};

/**
 * The log book hands over its contact normaliser and merge rule (normalizeLogContact and
 * mergeLogContact): { normalize(map) → contact, merge(base, incoming) → contact }. Until then a callbook
 * reply is taken with its own member names, which are already the contact's.
 */
export function setContactTools({ normalize, merge } = {}) {
  if (typeof normalize === 'function') tools.normalize = normalize;
  if (typeof merge === 'function') tools.merge = merge;
}

/** A callbook reply or contact map as a contact record. */
export function normalizeContact(map) {
  return tools.normalize(map);
}

/** `base` completed by `incoming` (non-empty, non-zero values win). */
export function mergeContact(base, incoming) {
  return tools.merge(base, incoming);
}

const targets = new Map();

/**
 * Registers the owner of a context's contact: "logbook" (the log book entry) or "cluster" (the selected
 * spot). `target` has:
 * - read() → the contact as its owner holds it now (log book: read from its fields), or null;
 * - commit(contact, {call, callbook}) → stores the completed contact and redraws it; `callbook` is true
 *   when a callbook reply completed it (the log book then remembers the call as enriched);
 * - redrawSummary() (optional) → redraws the log book's contact summary.
 * Returns a function that removes the registration.
 */
export function setEnrichmentTarget(context, target) {
  targets.set(context, target);
  return () => {
    if (targets.get(context) === target) targets.delete(context);
  };
}

/** The registered owner of a context, or null. */
export function enrichmentTarget(context) {
  return targets.get(context) ?? null;
}

/** Redraws the log book's contact summary, when the log book is there. */
export function redrawContactSummary() {
  try {
    targets.get('logbook')?.redrawSummary?.();
  } catch (err) {
    console.warn('Contact summary redraw failed:', err);
  }
}
