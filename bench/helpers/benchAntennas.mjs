// Station antennas for the analysis benchmarks: `count` antennas of mixed types (a Yagi with a measured
// pattern, an OCF dipole with per-band losses, a vertical with a take-off range, a loop, an end-fed with
// gain overrides), each covering all 11 bands, so every band and path does full work.
import { BAND_ORDER } from '../../web/src/core/bands.js';

const TYPES = [
  { antenna_type: 'Yagi Antenna', elements: 5, pattern_data: Array.from({ length: 36 }, (_, i) => [i * 10, -Math.abs(180 - i * 10) / 9]) },
  { antenna_type: 'OCF Dipole', feedline_loss_by_band: { 80: 1.5, 40: 1.2, 20: 0.9 } },
  { antenna_type: 'Vertical', vertical_type: '5/8-wave', ground_system: 'Good', takeoff_angle_by_band: { 20: [5, 20] } },
  { antenna_type: 'Loop', loop_orientation: 'Vertical' },
  { antenna_type: 'End Fed HW', gain_override_by_band: { 40: 1.5, 20: 2 } },
];

/** `count` benchmark antennas named "Antenna 1" … */
export function benchAntennas(count) {
  return Array.from({ length: count }, (_, i) => ({
    name: `Antenna ${i + 1}`,
    bands: [...BAND_ORDER],
    height_agl_ft: 20 + 5 * i,
    site_elevation_asl_ft: 100,
    orientation_deg: (i * 37) % 360,
    power_w: 100 * (1 + (i % 3)),
    feedline_loss_db: 0.8,
    ...TYPES[i % TYPES.length],
  }));
}
