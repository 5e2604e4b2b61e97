// Adding antennas from outside the editor (examples, files): everything is appended, nothing in the
// library is overwritten, and a name already in use gets a new one.

const DEFAULT_IMPORTED_NAME = 'Imported antenna';

function nameKey(name) {
  return String(name ?? '').trim().toLowerCase();
}

/**
 * A free name for an added antenna: its trimmed name ("Imported antenna" when empty) when not in use,
 * else "{name} (Imported {n})" for n = 2, 3, … Names compare ignoring case; `used` is a Set of
 * trimmed lower-case names and receives the chosen one.
 */
export function nextImportedAntennaName(base, used) {
  const name = String(base ?? '').trim() || DEFAULT_IMPORTED_NAME;
  let candidate = name;
  for (let n = 2; used.has(nameKey(candidate)); n += 1) candidate = `${name} (Imported ${n})`;
  used.add(nameKey(candidate));
  return candidate;
}

function entryCount(map) {
  return map !== null && typeof map === 'object' && !Array.isArray(map) ? Object.keys(map).length : 0;
}

/** Counts over added records: antennas, band entries (distinct bands per antenna, summed) and per-band data. */
export function importedAntennaStats(records) {
  const stats = { antennas: records.length, bands: 0, gains: 0, losses: 0, takeoffs: 0 };
  for (const r of records) {
    stats.bands += new Set(Array.isArray(r.bands) ? r.bands : []).size;
    stats.gains += entryCount(r.gain_override_by_band);
    stats.losses += entryCount(r.feedline_loss_by_band);
    stats.takeoffs += entryCount(r.takeoff_angle_by_band);
  }
  return stats;
}

/**
 * Appends copies of `records` to `library` (an array, changed in place) under free names. Returns
 * {existing (library size before), added (the appended records), renamed (how many got a new name),
 * ...importedAntennaStats}.
 */
export function appendImportedAntennas(library, records) {
  const existing = library.length;
  const used = new Set(library.map((a) => nameKey(a?.name)));
  let renamed = 0;
  const added = records.map((record) => {
    const copy = structuredClone(record);
    copy.name = nextImportedAntennaName(record.name, used);
    if (copy.name !== (String(record.name ?? '').trim() || DEFAULT_IMPORTED_NAME)) renamed += 1;
    return copy;
  });
  library.push(...added);
  return { existing, added, renamed, ...importedAntennaStats(added) };
}
