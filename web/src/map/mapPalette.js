// Colours of the world map. They belong to the current theme and live in the style sheet as custom
// properties (--map-top, --map-land, ...), so a theme changes the map without touching this code.

/** Palette member → custom property of the style sheet. */
export const MAP_COLOUR_PROPERTIES = Object.freeze({
  mapTop: '--map-top',
  mapBottom: '--map-bottom',
  grid: '--map-grid',
  land: '--map-land',
  landLine: '--map-land-line',
  coast: '--map-coast',
  path: '--map-path',
  pathGlow: '--map-path-glow',
  origin: '--map-origin',
  destination: '--map-destination',
  grayline: '--map-grayline',
});

/** The default theme's map colours, used for any property the style sheet does not provide. */
export const DEFAULT_MAP_PALETTE = Object.freeze({
  mapTop: '#07131f',
  mapBottom: '#03101a',
  grid: 'rgba(92, 151, 181, 0.18)',
  land: 'rgba(25, 72, 75, 0.72)',
  landLine: 'rgba(84, 185, 166, 0.48)',
  coast: 'rgba(120, 220, 200, 0.55)',
  path: '#2ed9c3',
  pathGlow: 'rgba(46, 217, 195, 0.26)',
  origin: '#2ed9c3',
  destination: '#8c70ff',
  grayline: 'rgba(255, 196, 103, 0.75)',
});

/** The map palette in force for a page element (its computed custom properties), member by member. */
export function readMapPalette(el) {
  const style = el && typeof getComputedStyle === 'function' ? getComputedStyle(el) : null;
  const palette = {};
  for (const [key, prop] of Object.entries(MAP_COLOUR_PROPERTIES)) {
    const value = style ? style.getPropertyValue(prop).trim() : '';
    palette[key] = value || DEFAULT_MAP_PALETTE[key];
  }
  return palette;
}
