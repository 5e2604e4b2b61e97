// Recent internet activity as the last status reply shows it: which services were in contact during the
// last two minutes. Pure: the caller hands in the status reply and the time.

/** Labels by last-contact key, in the order they are listed. */
export const EVIDENCE_LABELS = Object.freeze([
  ['internet', 'Internet probe'],
  ['dxcluster', 'DX Cluster'],
  ['qrz', 'QRZ'],
  ['hamqth', 'HamQTH'],
  ['noaa', 'NOAA'],
  ['geocoding', 'Online geocoding'],
  ['updates', 'Update service'],
]);

/** A contact older than this (seconds) is no evidence. */
export const EVIDENCE_WINDOW_S = 120;

/**
 * Seconds since a time text (`nowMs` epoch ms), never negative; an unreadable or missing time is
 * infinitely old.
 */
export function recentContactAgeSeconds(text, nowMs = Date.now()) {
  const at = typeof text === 'string' && text ? Date.parse(text) : NaN;
  if (!Number.isFinite(at)) return Infinity;
  return Math.max(0, (nowMs - at) / 1000);
}

/**
 * Labels of the services active within the last 120 s according to a status reply: "DX Cluster" first
 * while the cluster is connected, then the others in list order, each once.
 */
export function activeInternetEvidence(status, nowMs = Date.now()) {
  const out = [];
  const add = (label) => {
    if (!out.includes(label)) out.push(label);
  };
  if (status?.cluster_connected === true) add('DX Cluster');
  const contacts = status?.last_contact ?? {};
  for (const [key, label] of EVIDENCE_LABELS) {
    if (recentContactAgeSeconds(contacts[key], nowMs) <= EVIDENCE_WINDOW_S) add(label);
  }
  return out;
}
