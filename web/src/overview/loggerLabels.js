// Labels of the logging programs the operator can select as active logger, by key, as the log book
// lists them. The overview's footer and the status strip name the selected one.

/** Logging programs by key, in the log book's order. */
export const LOGGER_LABELS = Object.freeze({
  manual: 'Manual',
  n3fjp: 'N3FJP',
  fldigi: 'FLDigi',
  gridtracker: 'GridTracker Forwarded WSJT-X',
  wsjtx: 'WSJT-X / JTDX',
  n1mm: 'N1MM+',
  log4om: 'Log4OM',
  hrd: 'Ham Radio Deluxe Logbook',
  dxlab: 'DXLab Suite',
  wintest: 'Win-Test',
  writelog: 'WriteLog',
  generic_udp: 'Generic UDP / JSON',
  adif_watch: 'ADIF Folder Watch',
});

/** The label of a logger key; an unknown key is the first entry, Manual. */
export function loggerLabel(key) {
  return Object.hasOwn(LOGGER_LABELS, key) ? LOGGER_LABELS[key] : LOGGER_LABELS.manual;
}
