// The world map of the overview's Path Map card (and of the conditions page): the night side at the
// analysis instant, land, the graticule and the great-circle path(s) between the two stations. It is
// drawn only while its canvas is shown, and redraws are coalesced into one animation frame.
import { $ } from '../core/dom.js';
import { getDateUTC } from '../shell/analysisTime.js';
import { addLocationListener } from '../places/locationEvents.js';
import { onTabShown } from '../shell/tabs.js';
import { pathSelection } from '../solar/settingValues.js';
import { solarPoint } from '../solar/solarPoint.js';
import { state } from '../state/state.js';
import { displayedSize, watchCanvasSize } from './canvasSize.js';
import { greatCirclePoints } from './greatCirclePath.js';
import { drawHeardMarkers, heardMarkers } from './heardMarkers.js';
import { drawBackground, drawEndpoint, drawGraticule, drawGrayline, drawLand, drawPath } from './mapDrawing.js';
import { projectRuns, splitAtAntimeridian } from './mapLines.js';
import { readMapPalette } from './mapPalette.js';
import { equirectangular } from './projection.js';
import { worldOutlines } from './worldData.js';

/** Canvases that show the world map: the overview's Path Map and the conditions page's map. */
export const MAP_CANVAS_IDS = ['overviewMapCanvas', 'worldMapCanvas'];

/** True when a location record has latitude −90…90 and longitude −180…180 as finite numbers. */
export function isPlaced(loc) {
  return (
    loc != null &&
    Number.isFinite(loc.latitude) &&
    Number.isFinite(loc.longitude) &&
    Math.abs(loc.latitude) <= 90 &&
    Math.abs(loc.longitude) <= 180
  );
}

/**
 * Everything one map shows, from the workspace: the subsolar point at the analysis instant, whether
 * the night side is drawn, the outlines, both stations and the path selection.
 */
export function mapScene(st = state, instant = getDateUTC()) {
  return {
    sun: solarPoint(instant),
    grayline: st.ui?.grayline !== false,
    outlines: worldOutlines(),
    origin: isPlaced(st.origin) ? st.origin : null,
    destination: isPlaced(st.destination) ? st.destination : null,
    selection: pathSelection(st.settings),
    heard: heardMarkers(undefined, st.selectedHeardKey ?? ''),
  };
}

/**
 * Draws a scene on a 2D context in the given projection: background, graticule, land, night side and
 * terminator, the long path (dashed, destination colour) and/or the short path (solid, path
 * colour) by the selection, and the station marks.
 */
export function drawMapScene(ctx, projection, scene, palette) {
  drawBackground(ctx, projection, palette);
  drawGraticule(ctx, projection, palette);
  drawLand(ctx, projection, scene.outlines, palette);
  // The night side goes over the land: under it, the translucent land fill would all but hide it.
  if (scene.grayline) drawGrayline(ctx, projection, scene.sun, palette);
  if (scene.heard?.length) drawHeardMarkers(ctx, projection, scene.heard);
  const { origin, destination, selection } = scene;
  if (origin && destination) {
    const runs = (long) => projectRuns(splitAtAntimeridian(greatCirclePoints(origin, destination, long)), projection);
    if (selection !== 'Short path') drawPath(ctx, runs(true), { colour: palette.destination, glow: palette.pathGlow, dashed: true });
    if (selection !== 'Long path') drawPath(ctx, runs(false), { colour: palette.path, glow: palette.pathGlow });
  }
  if (destination) drawEndpoint(ctx, projection.x(destination.longitude), projection.y(destination.latitude), palette.destination);
  if (origin) drawEndpoint(ctx, projection.x(origin.longitude), projection.y(origin.latitude), palette.origin);
}

/**
 * Draws the map on one canvas at its displayed size times the device pixel ratio (at least 1), so it
 * stays sharp on high-density screens. A hidden canvas (no displayed size) is left alone; returns
 * whether it was drawn.
 */
export function drawWorldMap(canvas) {
  const size = displayedSize(canvas);
  if (!size) return false;
  const { width, height } = size;
  const ratio = Math.max(1, globalThis.devicePixelRatio || 1);
  const pixelWidth = Math.round(width * ratio);
  const pixelHeight = Math.round(height * ratio);
  if (canvas.width !== pixelWidth) canvas.width = pixelWidth;
  if (canvas.height !== pixelHeight) canvas.height = pixelHeight;
  const ctx = canvas.getContext('2d');
  if (!ctx) return false;
  ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
  ctx.clearRect(0, 0, width, height);
  drawMapScene(ctx, equirectangular(width, height), mapScene(), readMapPalette(canvas));
  return true;
}

/** Redraws every world map that is shown now (the overview's Path Map first). */
export function drawOverviewPath() {
  for (const id of MAP_CANVAS_IDS) {
    const canvas = $(id);
    if (canvas) drawWorldMap(canvas);
  }
}

let framePending = false;

/** Asks for a redraw of the maps in the next animation frame; any number of asks make one redraw. */
export function requestMapRedraw() {
  if (framePending) return;
  framePending = true;
  const run = () => {
    framePending = false;
    drawOverviewPath();
  };
  if (typeof requestAnimationFrame === 'function') requestAnimationFrame(run);
  else setTimeout(run, 0);
}

/**
 * Redraws a map whenever its canvas changes its displayed size (the window resized, its tab page shown
 * for the first time) and whenever another tab page is shown: a map on a hidden page is not drawn, and a
 * page shown again keeps its size, so nothing else would tell the map to catch up.
 */
export function initWorldMaps() {
  for (const id of MAP_CANVAS_IDS) {
    const canvas = $(id);
    if (canvas) watchCanvasSize(canvas, () => drawWorldMap(canvas));
  }
  if (typeof ResizeObserver !== 'function') window.addEventListener('resize', requestMapRedraw);
  onTabShown(requestMapRedraw);
  // The route follows every location change, whichever source made it (a live update, GPS, a typed
  // place), on the map that is shown now.
  addLocationListener(() => requestMapRedraw());
  requestMapRedraw();
}
