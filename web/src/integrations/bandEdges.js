// Amateur band edges in kHz, both ends inclusive: the same table the host labels cluster spots with.

/** [band, from kHz, to kHz] for every band of BAND_ORDER. */
export const BAND_EDGES_KHZ = Object.freeze([
  ['160', 1800, 2000],
  ['80', 3500, 4000],
  ['60', 5330, 5410],
  ['40', 7000, 7300],
  ['30', 10100, 10150],
  ['20', 14000, 14350],
  ['17', 18068, 18168],
  ['15', 21000, 21450],
  ['12', 24890, 24990],
  ['10', 28000, 29700],
  ['6', 50000, 54000],
]);

/** The band ("20") whose range holds a frequency in kHz, or '' outside every band. */
export function bandFromKHz(khz) {
  const f = Number(khz);
  if (!Number.isFinite(f)) return '';
  const found = BAND_EDGES_KHZ.find(([, from, to]) => f >= from && f <= to);
  return found ? found[0] : '';
}
