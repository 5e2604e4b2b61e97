// The overview's three moving pictures (header graphic, band chart, antenna dial) and the one
// animation loop that draws them: only while the overview tab is shown and the page is visible, at
// most every 42 ms, and not at all (one still drawing per change) when the system asks for reduced
// motion. Canvases draw at the size the last layout gave them and a hidden one is left alone, so no
// drawing makes the browser lay out the page.
import { $ } from '../core/dom.js';
import { focusResult } from '../analysis/recentAnalyses.js';
import { displayedSize, watchCanvasSize } from '../map/canvasSize.js';
import { worldOutlines } from '../map/worldData.js';
import { isPlaced } from '../map/worldMap.js';
import { pathSelection } from '../solar/settingValues.js';
import { state } from '../state/state.js';
import { drawV120AntennaAnalysis, dialFigures } from './antennaDial.js';
import { chartPoints, drawV120SignalChart } from './bandChart.js';
import { fitCanvas, themeColours } from './canvasKit.js';
import { drawHeaderBackdrop, drawV120HeaderGraphic } from './headerGraphic.js';

/** The canvases of the pictures: the header graphic (on every tab), the band chart and the antenna dial. */
export const VISUAL_CANVAS_IDS = ['v120HeaderCanvas', 'v120SignalCanvas', 'v120AntennaCanvas'];
/** Shortest time between two animation frames, ms (about 24 frames a second). */
export const FRAME_INTERVAL_MS = 42;
/** Name of the User Timing entries of one animation frame and of one overview redraw (read by bench/). */
export const FRAME_MEASURE = 'lumivar-overview-frame';

/** What the pictures show, from the workspace: chart data, dial figures and the header's scene. */
export function visualScene(st = state, nowMs = Date.now()) {
  const quickBand = String(st.ui?.quickBand || '20');
  const results = Array.isArray(st.results) ? st.results : [];
  const focus = focusResult(results, quickBand);
  const selection = pathSelection(st.settings);
  const hopSource = results.find((r) => selection === 'Compare both' || r.path_type === selection) ?? results[0];
  return {
    chart: { points: chartPoints(results), quickBand, hasResults: results.length > 0 },
    dial: dialFigures(focus, (st.antennas ?? []).find((a) => a.name === focus?.antenna)),
    header: {
      nowMs,
      outlines: worldOutlines(),
      f107: Number(st.solar?.f107),
      kp: Number(st.solar?.kp),
      origin: isPlaced(st.origin) ? st.origin : null,
      destination: isPlaced(st.destination) ? st.destination : null,
      selection,
      hops: hopSource?.estimated_hops,
    },
  };
}

let scene = null;
let backdrop = null;
let backdropKey = '';
// What the last still drawing showed, at what size and in which colours ('' after any other drawing).
let stillKey = '';

/** Forgets what the pictures show, so the next drawing reads the workspace again. */
export function refreshVisualScene() {
  scene = null;
}

function headerBackdrop(width, height, ratio, colours) {
  const minute = Math.floor(scene.header.nowMs / 60000);
  const key = `${width}x${height}@${ratio}|${minute}|${colours.accent}|${colours.warn}`;
  if (key === backdropKey && backdrop) return backdrop;
  if (typeof OffscreenCanvas !== 'function') return null;
  backdrop = new OffscreenCanvas(Math.round(width * ratio), Math.round(height * ratio));
  const ctx = backdrop.getContext('2d');
  ctx.scale(ratio, ratio);
  drawHeaderBackdrop(ctx, width, height, scene.header, colours);
  backdropKey = key;
  return backdrop;
}

/** Draws the three pictures once at animation phase `phase` (seconds; 0 is the still picture); hidden ones are skipped. */
export function drawVisuals(phase = 0) {
  if (!scene) scene = visualScene();
  stillKey = '';
  const colours = themeColours();
  const start = performance.now();
  const header = fitCanvas($('v120HeaderCanvas'));
  if (header) {
    scene.header.nowMs = Date.now();
    drawV120HeaderGraphic(header.ctx, header.width, header.height, scene.header, phase, colours,
      headerBackdrop(header.width, header.height, header.ratio, colours));
  }
  const chart = fitCanvas($('v120SignalCanvas'));
  if (chart) drawV120SignalChart(chart.ctx, chart.width, chart.height, scene.chart, phase, colours);
  const dial = fitCanvas($('v120AntennaCanvas'));
  if (dial) drawV120AntennaAnalysis(dial.ctx, dial.width, dial.height, scene.dial, phase, colours);
  performance.measure?.(FRAME_MEASURE, { start });
  // Only observers (bench/) read these; the timeline keeps none, however long the page runs.
  performance.clearMeasures?.(FRAME_MEASURE);
}

function reducedMotion() {
  return typeof matchMedia === 'function' && matchMedia('(prefers-reduced-motion: reduce)').matches;
}

function overviewShown() {
  return document.body.dataset.activeTab === 'overview' && document.visibilityState === 'visible';
}

let frame = 0;
let lastFrameAt = -Infinity;

function tick(now) {
  frame = 0;
  if (!overviewShown() || reducedMotion()) return;
  if (now - lastFrameAt >= FRAME_INTERVAL_MS) {
    lastFrameAt = now;
    drawVisuals(now / 1000);
  }
  frame = requestAnimationFrame(tick);
}

/** Runs the loop when it should run and is not running; under reduced motion draws one still picture. */
export function wakeAnimation() {
  if (reducedMotion()) {
    if (overviewShown()) redrawVisuals();
    return;
  }
  if (!frame && overviewShown()) frame = requestAnimationFrame(tick);
}

/** Draws now at the loop's phase (the still picture when the loop is not running). */
function drawNow() {
  drawVisuals(frame && !reducedMotion() ? performance.now() / 1000 : 0);
}

/**
 * Starts the animation: the loop runs while the overview is shown and the page visible, and wakes up
 * when either comes back or the reduced-motion choice changes. Still pictures are drawn on any tab when
 * the data change (see redrawVisuals), and a canvas is drawn again as soon as a layout changes its size
 * (window, density, its tab page shown).
 */
export function startV120VisualAnimation() {
  for (const id of VISUAL_CANVAS_IDS) watchCanvasSize($(id), drawNow);
  if (typeof ResizeObserver !== 'function') window.addEventListener('resize', redrawVisuals);
  document.addEventListener('visibilitychange', wakeAnimation);
  new MutationObserver(wakeAnimation).observe(document.body, { attributes: true, attributeFilter: ['data-active-tab'] });
  if (typeof matchMedia === 'function') matchMedia('(prefers-reduced-motion: reduce)').addEventListener?.('change', () => {
    refreshVisualScene();
    drawVisuals(0);
    wakeAnimation();
  });
  wakeAnimation();
}

let stillPending = false;

/** Everything a still drawing of the shown pictures depends on: their scenes, the minute, sizes and colours. */
function stillPictureKey() {
  const { origin, destination, selection, hops, f107, kp, outlines } = scene.header;
  const [headerSize, chartSize, dialSize] = VISUAL_CANVAS_IDS.map((id) => displayedSize($(id)));
  return JSON.stringify([
    headerSize && [origin?.latitude, origin?.longitude, destination?.latitude, destination?.longitude, selection, hops, f107, kp, outlines?.land?.length],
    chartSize && scene.chart, dialSize && scene.dial, headerSize, chartSize, dialSize,
    Math.floor(Date.now() / 60000), globalThis.devicePixelRatio, themeColours(),
  ]);
}

/**
 * After a change of the data: reads the workspace again and draws once in the next animation frame
 * (any number of changes make one drawing), so every tab shows current pictures (the header is on
 * every tab); the loop, when running, carries on from there.
 */
export function redrawVisuals() {
  refreshVisualScene();
  if (frame || stillPending) return;
  stillPending = true;
  const run = () => {
    stillPending = false;
    if (frame) return;
    // A recalculation of the same route leaves the pictures as they are: they are not drawn again.
    if (!scene) scene = visualScene();
    const key = stillPictureKey();
    if (key === stillKey) return;
    drawVisuals(0);
    stillKey = key;
  };
  if (typeof requestAnimationFrame === 'function') requestAnimationFrame(run);
  else setTimeout(run, 0);
}
