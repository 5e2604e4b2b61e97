// The saved form of the workspace: which members go in, and how a stored copy is taken back member by
// member, so that one damaged member never costs the operator the rest.
import { coordinateNumber } from '../geo/maidenhead.js';

/** Recent places kept in the library. */
export const MAX_RECENT_LOCATIONS = 12;
/** Recent analyses kept for the overview. */
export const MAX_RECENT_ANALYSES = 8;

function isRecord(v) {
  return v !== null && typeof v === 'object' && !Array.isArray(v);
}

/**
 * The snapshot of a workspace. `fields` holds the texts of the route form: originInput,
 * destinationInput, mode, dateTime, dxCall. While a portable GPS position is in use the home station it
 * replaced is saved instead, so a temporary position never overwrites the stored home.
 */
export function buildSnapshot(st, fields = {}) {
  const home = st.gpsPortableActive && isRecord(st.gpsHomeSnapshot) ? st.gpsHomeSnapshot : null;
  return {
    settings: st.settings,
    displayStates: st.displayStates,
    customProfiles: st.customProfiles,
    profile: st.profile,
    antennas: st.antennas,
    analysisAntenna: st.analysisAntenna,
    dxAntennaSetups: st.dxAntennaSetups,
    activeDxAntennaSetupId: st.activeDxAntennaSetupId,
    originInput: home ? String(home.originInput ?? '') : String(fields.originInput ?? ''),
    destinationInput: String(fields.destinationInput ?? ''),
    origin: home ? (home.origin ?? null) : st.origin,
    destination: st.destination,
    savedLocations: st.savedLocations,
    recentLocations: st.recentLocations,
    recentAnalyses: st.recentAnalyses,
    mode: String(fields.mode ?? ''),
    dateTime: String(fields.dateTime ?? ''),
    analysisTimeLocked: Boolean(st.analysisTimeLocked),
    dxCall: String(fields.dxCall || st.dxCall || ''),
    activeLogger: st.activeLogger,
    gpsPositionLocked: Boolean(st.gpsPositionLocked),
    ui: st.ui,
  };
}

/** Only the entries of a map whose keys are known setting keys. */
function knownEntries(map, known) {
  return Object.entries(map).filter(([key]) => known.has(key));
}

/**
 * A stored location record when its coordinates are numbers in range, with them as numbers; else null.
 * A blank or null coordinate is refused rather than read as 0° (which would put the station in the
 * Gulf of Guinea).
 */
function restoredLocation(v) {
  if (!isRecord(v)) return null;
  const latitude = coordinateNumber(v.latitude, -90, 90);
  const longitude = coordinateNumber(v.longitude, -180, 180);
  if (Number.isNaN(latitude) || Number.isNaN(longitude)) return null;
  return { ...v, latitude, longitude };
}

/**
 * Restores a parsed snapshot into `target` member by member; anything missing or of the wrong type is
 * skipped and keeps its current value. Settings and display states keep only `knownKeys` (by default
 * the keys of the target's settings, which hold every setting's default). Returns the route-form texts
 * to put into the page ({originInput, destinationInput, mode, dateTime}, each present only when it was
 * text; the callsign field shows target.dxCall), or null when the snapshot is not an object.
 */
export function restoreSnapshot(target, snap, knownKeys = Object.keys(target.settings)) {
  if (!isRecord(snap)) return null;
  const known = new Set(knownKeys);

  if (isRecord(snap.settings)) Object.assign(target.settings, Object.fromEntries(knownEntries(snap.settings, known)));
  if (isRecord(snap.displayStates)) {
    Object.assign(target.displayStates, Object.fromEntries(knownEntries(snap.displayStates, known)));
  }
  if (isRecord(snap.customProfiles)) {
    target.customProfiles = Object.fromEntries(
      Object.entries(snap.customProfiles)
        .filter(([, profile]) => isRecord(profile))
        .map(([name, profile]) => [name, Object.fromEntries(knownEntries(profile, known))]),
    );
  }

  if (typeof snap.profile === 'string' && snap.profile.trim() !== '') target.profile = snap.profile;
  for (const key of ['antennas', 'dxAntennaSetups', 'savedLocations']) {
    if (Array.isArray(snap[key])) target[key] = snap[key];
  }
  for (const key of ['analysisAntenna', 'activeDxAntennaSetupId', 'activeLogger']) {
    if (typeof snap[key] === 'string') target[key] = snap[key];
  }
  if (Array.isArray(snap.recentLocations)) target.recentLocations = snap.recentLocations.slice(0, MAX_RECENT_LOCATIONS);
  if (Array.isArray(snap.recentAnalyses)) target.recentAnalyses = snap.recentAnalyses.slice(0, MAX_RECENT_ANALYSES);

  if (typeof snap.analysisTimeLocked === 'boolean') target.analysisTimeLocked = snap.analysisTimeLocked;
  if (typeof snap.gpsPositionLocked === 'boolean') target.gpsPositionLocked = snap.gpsPositionLocked;
  if (typeof snap.dxCall === 'string') target.dxCall = snap.dxCall.trim().toUpperCase();
  if (isRecord(snap.ui)) target.ui = { ...target.ui, ...snap.ui };

  for (const key of ['origin', 'destination']) {
    const location = restoredLocation(snap[key]);
    if (location) target[key] = location;
  }

  const fields = {};
  for (const key of ['originInput', 'destinationInput', 'mode', 'dateTime']) {
    if (typeof snap[key] === 'string') fields[key] = snap[key];
  }
  return fields;
}
