// The nearby-name rule: a DX location filled in by an integration or a callbook is shown by its place
// name when it lies close to the home station (where a name means more than a grid), else by grid.
import { clamp } from '../core/numbers.js';
import { greatCircle } from '../geo/greatCircle.js';
import { isResolvedLocation, locationName } from './locationRecord.js';

const DEFAULT_RADIUS_MILES = 500;

/** The nearby-name radius in statute miles from the settings: 1…3000, 500 when unset or not a number. */
export function nearbyRadiusMiles(settings) {
  const raw = settings?.nearby_location_radius_miles;
  const value = typeof raw === 'string' && raw.trim() === '' ? NaN : Number(raw ?? DEFAULT_RADIUS_MILES);
  return clamp(Number.isFinite(value) ? value : DEFAULT_RADIUS_MILES, 1, 3000);
}

/**
 * What the DX field shows for a destination: {text, autofilled, distanceMiles}. Only an auto_enriched
 * destination with a place name, within the radius of a resolved origin and with the setting
 * nearby_location_autofill at "Yes" (its default) shows the name; others show grid (or label) when
 * auto-enriched, label (or grid) when typed. distanceMiles is null when it cannot be measured.
 */
export function destinationFieldText(destination, origin, settings) {
  const grid = typeof destination?.grid === 'string' ? destination.grid : '';
  const label = typeof destination?.label === 'string' ? destination.label : '';
  if (!destination?.auto_enriched) return { text: label || grid, autofilled: false, distanceMiles: null };
  const name = ['named_location', 'location_label']
    .map((key) => destination[key])
    .find((v) => typeof v === 'string' && v.trim() !== '');
  const distanceMiles =
    isResolvedLocation(origin) && isResolvedLocation(destination) ? greatCircle(origin, destination).distance : null;
  const enabled = (settings?.nearby_location_autofill ?? 'Yes') === 'Yes';
  const autofilled = Boolean(enabled && name && distanceMiles !== null && distanceMiles <= nearbyRadiusMiles(settings));
  return { text: autofilled ? name.trim() : grid || label || locationName(destination), autofilled, distanceMiles };
}
