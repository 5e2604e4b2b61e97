// What the update card says about a check and a download. Pure: the numbers and texts come from the
// host's replies, so Node tests can read the lines without a page.

/** A byte count with the locale's digit grouping, e.g. "1,048,576". */
export function groupedBytes(n, locale = undefined) {
  return Number(n).toLocaleString(locale);
}

/** The lines shown after a check (empty ones left out), joined by line breaks. */
export function updateCheckText(reply, locale = undefined) {
  const m = reply?.manifest ?? {};
  const lines = [
    `Installed version: ${reply?.current_version ?? ''}`,
    `Manifest version: ${m.version || 'Unknown'}`,
    `Update available: ${reply?.available ? 'Yes' : 'No'}`,
    m.release_date ? `Release date: ${m.release_date}` : '',
    Number.isFinite(m.size_bytes) ? `Installer size: ${groupedBytes(m.size_bytes, locale)} bytes` : '',
    m.notes ? `Notes: ${m.notes}` : '',
    `SHA-256: ${m.sha256 || 'Missing'}`,
    reply?.verification ?? '',
  ];
  return lines.filter(Boolean).join('\n');
}

/** The status line after a check. */
export function updateCheckStatus(reply) {
  return reply?.available
    ? `Version ${reply.manifest?.version} is available. Review and approve the verified download.`
    : 'No newer update is available.';
}

/** The lines appended after a verified download. */
export function updateDownloadText(reply, locale = undefined) {
  return [
    'Verified download complete.',
    `Path: ${reply?.path ?? ''}`,
    `Size: ${groupedBytes(reply?.size_bytes ?? 0, locale)} bytes`,
    `SHA-256: ${reply?.sha256 ?? ''}`,
  ].join('\n');
}
