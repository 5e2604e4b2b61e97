// The station side of a link for one antenna, worked out once per analysis: what depends on the antenna
// alone (power, terrain horizon), on the antenna and band (gain, loss, take-off preference) or on the
// antenna and path bearing (pointing). The analysis asks each of them for every band, path and season.
import { modelNum } from './settingsFallback.js';
import { antennaLoss, elevationPenaltyFor, estimatedGain, pointingTerm } from './linkTerms.js';
import { terrainProfileHorizon } from './terrainProfile.js';

// The least power at the antenna (W): a dead transmitter still gives a finite EIRP.
const MIN_POWER_W = 0.001;
// The link counts power relative to this (W).
const REFERENCE_POWER_W = 100;

/**
 * Terms of one station antenna record (any value allowed) under a terrain profile ({name, text} or
 * null): {antenna, name, covers(band), powerTerm (dB re 100 W), profileHorizon (degrees), groundAlways
 * (a vertical: ground constants count on every path), band(band) → {G, L, powerAtAntenna (W), eirpBase
 * (dBW before gain and pointing), H(angle)}, pointing(bearing) → P}.
 */
export function stationTerms(antenna, terrainProfile) {
  const bands = new Set(Array.isArray(antenna?.bands) ? antenna.bands.map((b) => String(b)) : []);
  const W = modelNum(antenna?.power_w, 100);
  const byBand = new Map();
  const byBearing = new Map();
  return {
    antenna,
    name: String(antenna?.name ?? ''),
    covers: (band) => bands.has(band),
    powerTerm: 10 * Math.log10(Math.max(MIN_POWER_W, W / REFERENCE_POWER_W)),
    profileHorizon: terrainProfileHorizon(antenna, terrainProfile),
    groundAlways: antenna?.antenna_type === 'Vertical',
    band(band) {
      let terms = byBand.get(band);
      if (!terms) {
        const L = antennaLoss(antenna, band);
        const powerAtAntenna = Math.max(MIN_POWER_W, W * 10 ** (-L / 10));
        terms = {
          G: estimatedGain(antenna, band),
          L,
          powerAtAntenna,
          eirpBase: 10 * Math.log10(powerAtAntenna),
          H: elevationPenaltyFor(antenna, band),
        };
        byBand.set(band, terms);
      }
      return terms;
    },
    pointing(bearing) {
      let P = byBearing.get(bearing);
      if (P === undefined) {
        P = pointingTerm(antenna, bearing);
        byBearing.set(bearing, P);
      }
      return P;
    },
  };
}
