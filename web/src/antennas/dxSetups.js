// The far station's receive antenna: saved setups, tied to a callsign or to any station, and the one
// antenna the model assumes for the DX end on each band.
import { num } from '../core/numbers.js';
import { state } from '../state/state.js';
import { finiteValue, formatBandValueMap, parseBandValueMap } from './bandValues.js';

/** Polarizations a DX setup can name. */
export const DX_POLARIZATIONS = Object.freeze(['Unknown', 'Horizontal', 'Vertical', 'Circular', 'Mixed']);

/** Values of the setting dx_antenna_source. */
export const DX_SOURCE_MANUAL = 'Manual entry';
export const DX_SOURCE_SAVED = 'Saved DX station setup';
export const DX_SOURCE_UNKNOWN = 'Unknown/default';

const PORTABLE_SUFFIX = /\/(?:P|M|MM|AM|QRP|R|A)$/;

/** The key setups are matched by: trimmed, upper case, without one portable/mobile suffix (/P, /MM, /QRP, …). */
export function setupCallKey(callsign) {
  return String(callsign ?? '').trim().toUpperCase().replace(PORTABLE_SUFFIX, '');
}

/** A new setup id "dx-{epoch ms in base 36}-{six random base-36 characters}". */
export function makeDxSetupId(nowMs = Date.now(), random = Math.random) {
  let tail = '';
  while (tail.length < 6) tail += Math.floor(random() * 36).toString(36);
  return `dx-${Math.floor(nowMs).toString(36)}-${tail}`;
}

/** The selected DX setup of a workspace, or null. */
export function selectedDxAntennaSetup(st = state) {
  const id = st.activeDxAntennaSetupId;
  if (!id) return null;
  return st.dxAntennaSetups.find((s) => s.id === id) ?? null;
}

/**
 * Selects the first setup saved for the callsign (compared by setupCallKey); the source setting is not
 * changed. Returns true when one was found; an empty callsign changes nothing.
 */
export function selectDxSetupForCallsign(callsign, st = state) {
  const key = setupCallKey(callsign);
  if (!key) return false;
  const found = st.dxAntennaSetups.find((s) => setupCallKey(s.callsign) === key);
  if (!found) return false;
  st.activeDxAntennaSetupId = found.id;
  return true;
}

/**
 * The far station's antenna on a band, by the setting dx_antenna_source: {source, description,
 * gain_dbi (dBi), loss_db (dB, ≥ 0), polarization, setup (the saved setup or null)}.
 */
export function effectiveDxAntennaForBand(band, st = state) {
  const settings = st.settings ?? {};
  const source = settings.dx_antenna_source;
  if (source === DX_SOURCE_SAVED) {
    const setup = selectedDxAntennaSetup(st);
    if (!setup) {
      return {
        source: DX_SOURCE_SAVED, description: 'No saved setup selected', gain_dbi: 0, loss_db: 0,
        polarization: 'Unknown', setup: null,
      };
    }
    const bandGain = finiteValue(setup.gain_by_band?.[band]);
    const bandLoss = finiteValue(setup.loss_by_band?.[band]);
    return {
      source: `Saved DX setup: ${setup.name}`,
      description: setup.description || setup.name,
      gain_dbi: bandGain ?? num(setup.default_gain_dbi, 0),
      loss_db: Math.max(0, bandLoss ?? num(setup.default_loss_db, 0)),
      polarization: setup.polarization || 'Unknown',
      setup,
    };
  }
  if (source === DX_SOURCE_UNKNOWN) {
    return { source: DX_SOURCE_UNKNOWN, description: 'Unknown', gain_dbi: 0, loss_db: 0, polarization: 'Unknown', setup: null };
  }
  return {
    source: DX_SOURCE_MANUAL,
    description: String(settings.dx_antenna_type ?? '') || 'Unknown',
    gain_dbi: num(settings.dx_antenna_gain_dbi, 0),
    loss_db: Math.max(0, num(settings.dx_feedline_loss_db, 0)),
    polarization: 'Operator specified/unknown',
    setup: null,
  };
}

/** The editor's field texts for a new setup (proposing the route's DX callsign) or an existing one. */
export function dxSetupForm(setup, dxCall = '') {
  if (!setup) {
    return {
      name: '', callsign: dxCall, description: '', polarization: 'Unknown', default_gain_dbi: '0',
      default_loss_db: '0', gain_by_band: '', loss_by_band: '', notes: '',
    };
  }
  const text = (v) => (v === undefined || v === null ? '' : String(v));
  return {
    name: text(setup.name),
    callsign: text(setup.callsign),
    description: text(setup.description),
    polarization: text(setup.polarization) || 'Unknown',
    default_gain_dbi: text(setup.default_gain_dbi),
    default_loss_db: text(setup.default_loss_db),
    gain_by_band: formatBandValueMap(setup.gain_by_band),
    loss_by_band: formatBandValueMap(setup.loss_by_band),
    notes: text(setup.notes),
  };
}

/**
 * The stored setup for the editor's field texts; throws an Error with the operator's message ("Enter a
 * setup name." or a band-field syntax error). An edited setup keeps its id; a new one gets `newId`.
 */
export function dxSetupFromForm(form, edited, newId) {
  const name = String(form.name ?? '').trim();
  if (!name) throw new Error('Enter a setup name.');
  const gainByBand = parseBandValueMap(form.gain_by_band, 'gain_override_dbi', 'band-specific gain');
  const lossByBand = parseBandValueMap(form.loss_by_band, 'feedline_loss_db', 'band-specific loss');
  const polarization = String(form.polarization ?? '');
  return {
    id: edited?.id || newId,
    name,
    callsign: String(form.callsign ?? '').trim().toUpperCase(),
    description: String(form.description ?? '').trim(),
    polarization: DX_POLARIZATIONS.includes(polarization) ? polarization : 'Unknown',
    default_gain_dbi: num(form.default_gain_dbi, 0),
    default_loss_db: Math.max(0, num(form.default_loss_db, 0)),
    gain_by_band: gainByBand,
    loss_by_band: lossByBand,
    notes: String(form.notes ?? ''),
  };
}

/**
 * Removes the setup at `index`. A removed selected setup is replaced by the first remaining one (or
 * none); when none remains and the source was the saved setup, the source returns to "Manual entry".
 * Returns the removed setup, or null for an index out of range.
 */
export function removeDxSetup(st, index) {
  const [removed] = index >= 0 && index < st.dxAntennaSetups.length ? st.dxAntennaSetups.splice(index, 1) : [];
  if (!removed) return null;
  if (st.activeDxAntennaSetupId === removed.id || !selectedDxAntennaSetup(st)) {
    st.activeDxAntennaSetupId = st.dxAntennaSetups[0]?.id ?? '';
  }
  if (st.dxAntennaSetups.length === 0 && st.settings.dx_antenna_source === DX_SOURCE_SAVED) {
    st.settings.dx_antenna_source = DX_SOURCE_MANUAL;
  }
  return removed;
}

function isRecord(v) {
  return v !== null && typeof v === 'object' && !Array.isArray(v);
}

/**
 * A DX setup from a saved workspace, or null when it is not an object. Sound setups come back
 * unchanged; damaged fields are repaired (a missing id gets `newId`, numbers that are not finite become
 * 0, maps that are not maps become empty).
 */
export function restoredDxSetup(raw, newId) {
  if (!isRecord(raw)) return null;
  const text = (v) => (typeof v === 'string' ? v : '');
  return {
    ...raw,
    id: text(raw.id) || newId,
    name: text(raw.name).trim() || 'DX setup',
    callsign: text(raw.callsign).trim().toUpperCase(),
    description: text(raw.description),
    polarization: DX_POLARIZATIONS.includes(raw.polarization) ? raw.polarization : 'Unknown',
    default_gain_dbi: finiteValue(raw.default_gain_dbi) ?? 0,
    default_loss_db: Math.max(0, finiteValue(raw.default_loss_db) ?? 0),
    gain_by_band: isRecord(raw.gain_by_band) ? raw.gain_by_band : {},
    loss_by_band: isRecord(raw.loss_by_band) ? raw.loss_by_band : {},
    notes: text(raw.notes),
  };
}
