// The overview's three moving pictures (header graphic, band chart, antenna dial) and the one
// animation loop that draws them: only while the overview tab is shown and the page is visible, at
// most every 42 ms, and not at all (one still drawing per change) when the system asks for reduced
// motion.
import { $ } from '../core/dom.js';
import { focusResult } from '../analysis/recentAnalyses.js';
import { worldOutlines } from '../map/worldData.js';
import { isPlaced } from '../map/worldMap.js';
import { pathSelection } from '../solar/settingValues.js';
import { state } from '../state/state.js';
import { drawV120AntennaAnalysis, dialFigures } from './antennaDial.js';
import { chartPoints, drawV120SignalChart } from './bandChart.js';
import { fitCanvas, themeColours } from './canvasKit.js';
import { drawHeaderBackdrop, drawV120HeaderGraphic } from './headerGraphic.js';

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

/** Forgets what the pictures show, so the next drawing reads the workspace again. */
export function refreshVisualScene() {
  scene = visualScene();
  backdropKey = '';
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

/** Draws the three pictures once at animation phase `phase` (seconds; 0 is the still picture). */
export function drawVisuals(phase = 0) {
  if (!scene) scene = visualScene();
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
    if (overviewShown()) drawVisuals(0);
    return;
  }
  if (!frame && overviewShown()) frame = requestAnimationFrame(tick);
}

/**
 * Starts the animation: the loop runs while the overview is shown and the page visible, and wakes up
 * when either comes back or the reduced-motion choice changes. Still pictures are drawn on any tab when
 * the data change (see redrawVisuals).
 */
export function startV120VisualAnimation() {
  document.addEventListener('visibilitychange', wakeAnimation);
  new MutationObserver(wakeAnimation).observe(document.body, { attributes: true, attributeFilter: ['data-active-tab'] });
  if (typeof matchMedia === 'function') matchMedia('(prefers-reduced-motion: reduce)').addEventListener?.('change', () => {
    refreshVisualScene();
    drawVisuals(0);
    wakeAnimation();
  });
  wakeAnimation();
}

/**
 * After a change of the data: reads the workspace again and draws once, so every tab shows current
 * pictures (the header is on every tab); the loop, when running, carries on from there.
 */
export function redrawVisuals() {
  refreshVisualScene();
  if (frame) return;
  drawVisuals(0);
}
