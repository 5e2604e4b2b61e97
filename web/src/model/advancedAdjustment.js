// The site, receive-side and evidence settings folded into one decibel figure per antenna, band and
// mechanism, with a short note for every contribution so the operator can see where it came from.
import { clamp } from '../core/numbers.js';
import { settingNumber, settingText, modelNum } from './settingsFallback.js';
import { terrainProfileHorizon } from './terrainProfile.js';

const POSTURE_DB = { Conservative: -4, Typical: 0, Optimistic: 3 };
const EVIDENCE_DB = { None: 0, Weak: 0.6, Moderate: 1.3, Strong: 2.2 };

/**
 * A dB value with one decimal, preceded by "+" when it is zero or positive; a negative value keeps its
 * own minus sign even when it rounds to zero ("-0.0"), so a small loss never reads as a gain.
 */
export function signedDb(value) {
  const text = value.toFixed(1);
  return text.startsWith('-') ? text : `+${text}`;
}

/** Bonus (dB) for manual evidence that a band is open: "Weak" 0.6, "Moderate" 1.3, "Strong" 2.2, else 0. */
export function evidenceBonus(level) {
  return Object.hasOwn(EVIDENCE_DB, level) ? EVIDENCE_DB[level] : 0;
}

/**
 * The far station's antenna when the caller supplies none: the manual values of the settings, or neutral
 * 0 dBi and 0 dB for any other source (a saved setup is known only to the antenna library).
 * Returns {source, gain_dbi, loss_db}.
 */
export function fallbackDxAntenna(settings) {
  const source = settingText(settings, 'dx_antenna_source');
  if (source === 'Unknown/default') return { source, gain_dbi: 0, loss_db: 0 };
  if (source === 'Saved DX station setup') return { source, gain_dbi: 0, loss_db: 0 };
  return {
    source: 'Manual entry',
    gain_dbi: settingNumber(settings, 'dx_antenna_gain_dbi'),
    loss_db: Math.max(0, settingNumber(settings, 'dx_feedline_loss_db')),
  };
}

/**
 * The far station's antenna for a band as `context` gives it: `dxAntennaForBand` as a function of the
 * band or as one record, else fallbackDxAntenna of `context.settings`. Returns {source, gain_dbi, loss_db}.
 */
export function dxAntennaFor(context, band) {
  const given = context?.dxAntennaForBand;
  if (typeof given === 'function') return given(band) ?? fallbackDxAntenna(context?.settings);
  if (given && typeof given === 'object') return given;
  return fallbackDxAntenna(context?.settings);
}

// A contribution and its note (null when no note is written).
const _part = (db, note) => ({ db, note: note || null });

/** The far station's antenna as a contribution {db, note}: its gain less its feedline loss. */
export function dxAntennaPart(dx) {
  const dxGain = modelNum(dx?.gain_dbi, 0);
  const dxLoss = Math.max(0, modelNum(dx?.loss_db, 0));
  const dxSource = String(dx?.source ?? '');
  const net = dxGain - dxLoss;
  const noted = Math.abs(net) >= 0.1 || dxSource !== 'Manual entry';
  return _part(net, noted && `${dxSource}: ${dxGain.toFixed(1)} dBi gain, ${dxLoss.toFixed(1)} dB loss (${signedDb(net)} dB net)`);
}
/**
 * The contributions that depend on the settings alone, worked out once per analysis rather than per
 * antenna and band: [posture, reliability, local noise, polarization, noise floor, clutter, evidence,
 * sensitivity, conductivity, dielectric] as {db, note}, and the manual horizon (degrees).
 */
export function advancedSettingsParts(settings) {
  const s = settings;
  const postureName = settingText(s, 'prediction_mode');
  const posture = Object.hasOwn(POSTURE_DB, postureName) ? POSTURE_DB[postureName] : 0;
  const rel = clamp(settingNumber(s, 'reliability_pct', 50), 10, 99);
  const reliability = -(rel - 50) * 0.08;
  const noise = -Math.max(0, settingNumber(s, 'local_noise_penalty_db'));
  const polarization = -Math.max(0, settingNumber(s, 'polarization_mismatch_db'));
  const floor = clamp((-115 - settingNumber(s, 'receiver_noise_floor_dbm', -115)) * 0.1, -3, 3);
  const clutter = -(
    Math.max(0, settingNumber(s, 'terrain_loss_db')) +
    Math.max(0, settingNumber(s, 'tree_loss_db')) +
    Math.max(0, settingNumber(s, 'building_loss_db'))
  );
  const cond = Math.max(0.1, settingNumber(s, 'ground_conductivity_ms_m', 5));
  const die = Math.max(1, settingNumber(s, 'dielectric_constant', 13));
  const conductivity = clamp(2 * Math.log10(cond / 5), -4, 4);
  const dielectric = clamp(0.7 * Math.log10(die / 13), -1, 1);
  const evidence = evidenceBonus(settingText(s, 'beacon_evidence')) + evidenceBonus(settingText(s, 'cluster_evidence'));
  const sensitivity = clamp((-110 - settingNumber(s, 'receiver_sensitivity_dbm', -120)) * 0.15, -3, 4);
  return {
    posture: _part(posture, posture !== 0 && `${postureName.toLowerCase()} scenario ${signedDb(posture)} dB`),
    reliability: _part(reliability, Math.abs(reliability) >= 0.1 && `${rel.toFixed(0)}% reliability target ${signedDb(reliability)} dB`),
    noise: _part(noise, noise !== 0 && `local noise -${(-noise).toFixed(1)} dB`),
    polarization: _part(polarization, polarization !== 0 && `polarization mismatch -${(-polarization).toFixed(1)} dB`),
    floor: _part(floor, Math.abs(floor) >= 0.1 && `receiver noise floor ${signedDb(floor)} dB`),
    horizon: Math.max(0, settingNumber(s, 'horizon_obstruction_deg')),
    clutter: _part(clutter, clutter !== 0 && `terrain/clutter -${(-clutter).toFixed(1)} dB`),
    conductivity: _part(conductivity, Math.abs(conductivity) >= 0.1 && `ground conductivity ${signedDb(conductivity)} dB`),
    dielectric: _part(dielectric, Math.abs(dielectric) >= 0.1 && `dielectric constant ${signedDb(dielectric)} dB`),
    evidence: _part(evidence, evidence !== 0 && `live/observed validation +${evidence.toFixed(1)} dB`),
    sensitivity: _part(sensitivity, Math.abs(sensitivity) >= 0.1 && `receiver sensitivity ${signedDb(sensitivity)} dB`),
  };
}

/**
 * The advanced adjustment (dB) from its prepared pieces: the settings' parts (advancedSettingsParts), the
 * far station's part (dxAntennaPart), the antenna's terrain-profile horizon (degrees), whether the ground
 * constants count (a vertical, or ground wave) and the take-off angle the path needs (degrees). Notes
 * are appended to `notes` when it is an array; pass null when only the figure is wanted.
 */
export function adjustmentDb(p, dxPart, profileHorizon, groundCounts, requiredAngle, notes) {
  let db = 0;
  const add = (part) => {
    db += part.db;
    if (notes && part.note) notes.push(part.note);
  };
  add(p.posture);
  add(p.reliability);
  add(dxPart);
  add(p.noise);
  add(p.polarization);
  add(p.floor);

  let horizon = p.horizon;
  if (profileHorizon > horizon) {
    horizon = profileHorizon;
    if (notes) notes.push(`profile-derived horizon ${profileHorizon.toFixed(1)}°`);
  }
  if (horizon > requiredAngle) {
    const blockage = Math.max(-18, -0.7 * (horizon - requiredAngle));
    db += blockage;
    if (notes) notes.push(`horizon blockage ${signedDb(blockage)} dB`);
  }

  add(p.clutter);
  // Ground constants matter only where the ground itself is part of the antenna or the path.
  if (groundCounts) {
    add(p.conductivity);
    add(p.dielectric);
  }
  add(p.evidence);
  add(p.sensitivity);
  return db;
}

/**
 * Advanced adjustment {db, notes} for one antenna on a band, for the winning mechanism and the take-off
 * angle it needs (degrees). `context` holds `settings`, optionally `dxAntennaForBand` (band →
 * {source, gain_dbi, loss_db}, or one such record) and `terrainProfile` ({name, text} or null). `parts`
 * (advancedSettingsParts of the same settings) may be passed to save working them out again.
 */
export function advancedAdjustment(antenna, band, mechanism, requiredAngle, context = {}, parts = null) {
  context = context ?? {};
  const p = parts ?? advancedSettingsParts(context.settings);
  const notes = [];
  const groundCounts = antenna?.antenna_type === 'Vertical' || mechanism === 'Ground wave';
  const profileHorizon = terrainProfileHorizon(antenna, context.terrainProfile);
  const db = adjustmentDb(p, dxAntennaPart(dxAntennaFor(context, band)), profileHorizon, groundCounts, requiredAngle, notes);
  return { db, notes };
}
