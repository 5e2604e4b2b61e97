// The hour-by-hour band chart on Band Analysis (beside the results table) and on the overview's Path
// Summary: the latest calculation's route, hour by hour, under the same model and MUF gate as the
// results. Worked out once per calculation and path, when a chart is first shown.
import { $, esc } from '../core/dom.js';
import { modelInputs } from '../analysis/analysisInputs.js';
import { hourlyBandGrid } from '../model/hourlyGrid.js';
import { sunText } from '../model/sunTimes.js';
import { state } from '../state/state.js';
import { bandChartSvg, cellHoverText } from './bandChartSvg.js';

const CHARTS = [
  { id: 'resultsBandChart', compact: false },
  { id: 'overviewBandChart', compact: true },
];

let cache = { run: null, grids: new Map() };
let chosenPath = 'Short path';

/** The paths the latest results hold, short before long. */
function _resultPaths() {
  const paths = new Set((state.results ?? []).map((r) => r.path_type));
  return ['Short path', 'Long path'].filter((p) => paths.has(p));
}

/** The chart's grid for a path of the latest calculation, or null without one (or when it fails). */
function _grid(pathType) {
  const run = state.lastAnalysis;
  if (!run || !state.results?.length) return null;
  if (cache.run !== run) cache = { run, grids: new Map() };
  if (!cache.grids.has(pathType)) {
    // The antennas the results were rated with: the library of that run, narrowed to their names.
    const names = new Set(state.results.map((r) => r.antenna));
    const antennas = (run.antennas ?? []).filter((a) => names.has(a?.name));
    let grid = null;
    try {
      const inputs = { ...modelInputs(antennas), origin: run.origin, destination: run.destination, settings: run.settings };
      grid = hourlyBandGrid(run.instant, run.mode, run.solar, pathType, inputs);
    } catch (err) {
      console.warn('Band chart could not be worked out:', err);
    }
    cache.grids.set(pathType, grid);
  }
  return cache.grids.get(pathType);
}

function _legend(grid) {
  return (
    '<div class="band-chart-legend">' +
    '<span><i class="swatch ramp"></i>score 0–100</span><span><i class="swatch closed"></i>Closed (above the MUF)</span>' +
    '<span><i class="line muf"></i>median MUF</span><span><i class="swatch range"></i>MUF on 90 %–10 % of days</span>' +
    '<span><i class="line now"></i>analysis time</span>' +
    `<span><i class="line origin"></i>origin: ${esc(sunText(grid.sun.origin))}</span>` +
    `<span><i class="line dx"></i>DX: ${esc(sunText(grid.sun.destination))}</span>` +
    '</div>'
  );
}

function _pathPicker(paths, current) {
  if (paths.length < 2) return '';
  return (
    '<div class="band-chart-paths" role="group" aria-label="Path">' +
    paths
      .map((p) => `<button type="button" class="btn small${p === current ? ' active' : ''}" data-band-chart-path="${esc(p)}" aria-pressed="${p === current}">${esc(p)}</button>`)
      .join('') +
    '</div>'
  );
}

function _draw(box, compact) {
  const paths = _resultPaths();
  if (!paths.includes(chosenPath)) chosenPath = paths[0] ?? 'Short path';
  const grid = paths.length ? _grid(chosenPath) : null;
  if (!grid || grid.bands.length === 0) {
    box.innerHTML = '<p class="empty">Run a calculation to see the bands hour by hour.</p>';
    return;
  }
  box.innerHTML =
    `<div class="band-chart-head"><span class="band-chart-title">Bands by UTC hour · ${esc(grid.path_type)}</span>${_pathPicker(paths, chosenPath)}</div>` +
    `<div class="band-chart-plot">${bandChartSvg(grid, { compact })}<div class="band-chart-tip" hidden></div></div>` +
    (compact ? '' : _legend(grid));
}

function _onMove(event) {
  const box = event.currentTarget;
  const tip = box.querySelector('.band-chart-tip');
  const cell = event.target.closest?.('rect.band-chart-cell');
  if (!tip) return;
  if (!cell) {
    tip.hidden = true;
    return;
  }
  tip.textContent = cellHoverText(cell.dataset);
  tip.hidden = false;
  const plot = box.querySelector('.band-chart-plot').getBoundingClientRect();
  const x = event.clientX - plot.left;
  const y = event.clientY - plot.top;
  // Keep the text inside the plot: to the left of the pointer on the right half.
  tip.style.left = x > plot.width / 2 ? '' : `${x + 12}px`;
  tip.style.right = x > plot.width / 2 ? `${plot.width - x + 12}px` : '';
  tip.style.top = `${Math.max(0, y - 34)}px`;
}

function _onLeave(event) {
  const tip = event.currentTarget.querySelector('.band-chart-tip');
  if (tip) tip.hidden = true;
}

function _onClick(event) {
  const button = event.target.closest?.('[data-band-chart-path]');
  if (!button) return;
  chosenPath = button.dataset.bandChartPath;
  renderBandCharts();
}

/** Redraws every band chart on the page from the latest results. */
export function renderBandCharts() {
  for (const { id, compact } of CHARTS) {
    const box = $(id);
    if (!box) continue;
    if (!box.dataset.bandChartWired) {
      box.dataset.bandChartWired = '1';
      box.addEventListener('mousemove', _onMove);
      box.addEventListener('mouseleave', _onLeave);
      box.addEventListener('click', _onClick);
    }
    _draw(box, compact);
  }
}
