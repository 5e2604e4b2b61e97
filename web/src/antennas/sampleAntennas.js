// Five generic example antennas, added to the library only when the operator asks for them. The model's
// worked examples use them too, so they are plain data with no page behind them.

function example(fields) {
  return {
    name: '',
    bands: [],
    antenna_type: '',
    elements: 0,
    vertical_type: '',
    loop_shape: '',
    loop_orientation: '',
    height_agl_ft: 0,
    site_elevation_asl_ft: 0,
    orientation_deg: 0,
    power_w: 100,
    feedline_loss_db: 0,
    feedline_loss_by_band: {},
    gain_override_dbi: null,
    gain_override_by_band: {},
    takeoff_angle_by_band: {},
    pattern_name: '',
    pattern_data: [],
    polarization: 'Horizontal',
    ground_system: 'Fair',
    notes: '',
    import_metadata: null,
    ...fields,
  };
}

const SAMPLES = [
  example({
    name: '6 m 5-element Yagi', bands: ['6'], antenna_type: 'Yagi Antenna', elements: 5,
    height_agl_ft: 40, site_elevation_asl_ft: 80, orientation_deg: 45, power_w: 800, feedline_loss_db: 1.2,
    notes: 'Example 6-meter directional antenna.',
  }),
  example({
    name: 'Triband 3-element Yagi', bands: ['20', '15', '10'], antenna_type: 'Yagi Antenna', elements: 3,
    height_agl_ft: 40, site_elevation_asl_ft: 80, orientation_deg: 45, power_w: 100, feedline_loss_db: 0.8,
    feedline_loss_by_band: { 20: 0.7, 15: 0.8, 10: 0.9 },
    notes: 'Example 20/15/10-meter beam.',
  }),
  example({
    name: '80 m OCF Dipole', bands: ['80', '40', '20', '17', '12', '10'], antenna_type: 'OCF Dipole', elements: 0,
    height_agl_ft: 20, site_elevation_asl_ft: 30, orientation_deg: 90, power_w: 100, feedline_loss_db: 1.1,
    feedline_loss_by_band: { 80: 1.5, 40: 1.2, 20: 0.9, 17: 0.8, 12: 0.7, 10: 0.7 },
    notes: 'Example multiband OCF dipole.',
  }),
  example({
    name: '40 m Inverted V', bands: ['40'], antenna_type: 'Inverted V', elements: 0,
    height_agl_ft: 35, site_elevation_asl_ft: 30, orientation_deg: 0, power_w: 100, feedline_loss_db: 0.8,
    notes: 'Example regional and nighttime antenna.',
  }),
  // A loaded mobile whip: the kind of vertical is what sets its gain and take-off angle in the model.
  example({
    name: '20 m Mobile Vertical', bands: ['20'], antenna_type: 'Vertical', elements: 0, vertical_type: 'Loaded/mobile',
    height_agl_ft: 8, site_elevation_asl_ft: 30, orientation_deg: 0, power_w: 100, feedline_loss_db: 0.8,
    polarization: 'Vertical', ground_system: 'Poor',
    notes: 'Example vehicle-mounted loaded vertical.',
  }),
];

function deepFreeze(value) {
  if (value && typeof value === 'object') {
    for (const v of Object.values(value)) deepFreeze(v);
    Object.freeze(value);
  }
  return value;
}

/** The five example antenna records (frozen; take copies with exampleAntennas or exampleAntenna). */
export const sampleAntennas = deepFreeze(SAMPLES);

/** Fresh, editable copies of the five example antennas. */
export function exampleAntennas() {
  return structuredClone(SAMPLES);
}

/** A fresh copy of the example antenna of that name, or null. */
export function exampleAntenna(name) {
  const found = SAMPLES.find((a) => a.name === name);
  return found ? structuredClone(found) : null;
}
