// Which position and grid to rely on for a callbook reply: a live operating grid beats the callbook's
// grid, which beats a grid calculated from the callbook's coordinates; the callbook's coordinates,
// when it has them, are the position even beside an operating grid. Pure: no page, no workspace.
import { coordinateNumber, latLonToMaidenhead, maidenheadToLatLon, validMaidenheadGrid } from '../geo/maidenhead.js';
import { normalizeContact } from './enrichmentTargets.js';
import { callbookGeographyWarnings } from './geographyWarnings.js';
import { locationFallbackFromAvailableDetails } from './locationFallback.js';

const text = (value) => (value === null || value === undefined ? '' : String(value).trim());
const upperGrid = (value) => text(value).toUpperCase();

/** grid_source of a live operating grid, by context. */
const LIVE_GRID_SOURCE = { cluster: 'DX Cluster operating grid', logbook: 'Logger/digital operating grid' };

function coordinatesOf(record) {
  const latitude = coordinateNumber(record?.latitude, -90, 90);
  const longitude = coordinateNumber(record?.longitude, -180, 180);
  return Number.isFinite(latitude) && Number.isFinite(longitude) ? { latitude, longitude } : null;
}

/**
 * The decisions for a callbook reply `x` in a context ("route", "logbook", "cluster") for `call`:
 * {service, details, existingGrid, providerGrid, providerPosition, resolvedGrid, position (or null),
 * gridSource, gridAccuracy, warnings, texts: {qth, addressCity, state, country}, namedLocation,
 * label}. `options.preserveExistingGrid` with a valid `options.existingGrid` keeps that grid (a live
 * operating grid). `details` is the reply completed by the offline fall-backs.
 */
export function resolveCallbookReply(x, context, call, options = {}) {
  const reply = x && typeof x === 'object' ? x : {};
  const raw = normalizeContact(reply);
  const existingGrid =
    options.preserveExistingGrid && validMaidenheadGrid(upperGrid(options.existingGrid)) ? upperGrid(options.existingGrid) : '';
  const providerGrid = [raw.grid, reply.grid].map(upperGrid).find((g) => validMaidenheadGrid(g)) ?? '';
  const providerPosition = coordinatesOf(raw) ?? coordinatesOf(reply);
  const service = text(reply.service) || 'Callbook';

  const details = locationFallbackFromAvailableDetails({
    ...reply,
    ...raw,
    callsign: call,
    ...(existingGrid ? { grid: existingGrid } : {}),
  });
  const detailsGrid = validMaidenheadGrid(upperGrid(details.grid)) ? upperGrid(details.grid) : '';
  const resolvedGrid =
    existingGrid ||
    providerGrid ||
    (providerPosition ? latLonToMaidenhead(providerPosition.latitude, providerPosition.longitude) : '') ||
    detailsGrid;

  let position = providerPosition;
  if (!position && resolvedGrid) {
    const [latitude, longitude] = maidenheadToLatLon(resolvedGrid);
    position = { latitude, longitude };
  }
  position ??= coordinatesOf(details);

  let gridSource;
  let gridAccuracy;
  if (existingGrid) {
    gridSource = LIVE_GRID_SOURCE[context] ?? 'Live operating grid';
    gridAccuracy = 'Live operating position';
  } else if (providerGrid) {
    gridSource = `${service} reported grid`;
    gridAccuracy = `${service} Maidenhead field`;
  } else if (providerPosition) {
    gridSource = `Calculated from ${service} coordinates`;
    gridAccuracy = `${service} coordinate-derived grid`;
  } else {
    gridSource = text(details.grid_source) || 'Derived from available geographic details';
    gridAccuracy = text(details.location_accuracy);
  }

  const texts = {
    qth: text(reply.qth) || text(raw.qth),
    addressCity: text(reply.address_city) || text(raw.address_city),
    state: text(reply.state) || text(reply.province) || text(raw.state),
    country: text(reply.country) || text(reply.address_country) || text(raw.country),
  };
  const namedLocation = [
    text(details.qth) || texts.qth || texts.addressCity,
    text(details.state) || texts.state,
    text(details.country) || texts.country,
  ].filter(Boolean).join(', ');
  const label = namedLocation || text(details.location_label) || text(details.grid) || call;

  return {
    service,
    details,
    existingGrid,
    providerGrid,
    providerPosition,
    resolvedGrid,
    position,
    gridSource,
    gridAccuracy,
    warnings: callbookGeographyWarnings(reply, details),
    texts,
    namedLocation,
    label,
  };
}

/** The Route destination record for a resolution that has a valid grid and a complete position. */
export function callbookDestination(reply, call, r) {
  const x = reply && typeof reply === 'object' ? reply : {};
  return {
    label: r.label,
    named_location: r.namedLocation,
    latitude: r.position.latitude,
    longitude: r.position.longitude,
    grid: r.resolvedGrid,
    grid_source: r.gridSource,
    grid_accuracy: r.gridAccuracy,
    source: text(r.details.location_source) || `${r.service} callsign lookup`,
    datum: 'WGS 84',
    location_accuracy: text(r.details.location_accuracy) || text(x.location_accuracy),
    location_confidence: text(r.details.location_confidence) || text(x.location_confidence),
    retrieved_at: text(x.retrieved_at),
    location_warnings: r.warnings,
    auto_enriched: true,
    callbook_service: r.service,
    callbook_callsign: call,
    callbook_provider_grid: r.providerGrid,
    callbook_qth: r.texts.qth,
    callbook_address_city: r.texts.addressCity,
    callbook_state: r.texts.state,
    callbook_country: r.texts.country,
  };
}
