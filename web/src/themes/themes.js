// The four colour themes and three densities of the one fixed layout, applied as classes on the page
// body (the style sheet holds every colour and spacing), chosen in the appearance dialog or the two
// density selectors, and saved with the workspace.
import { $, esc } from '../core/dom.js';
import { UNIT_CHOICES } from '../core/units.js';
import { emitChange } from '../settings/changeEvents.js';
import { readMapPalette } from '../map/mapPalette.js';
import { requestMapRedraw } from '../map/worldMap.js';
import { forgetThemeColours } from '../overview/canvasKit.js';
import { redrawVisuals } from '../overview/visuals.js';
import { setStatus } from '../shell/status.js';
import { state } from '../state/state.js';
import { saveState } from '../state/workspace.js';
import { showInfo } from './infoDialog.js';
import { shownUnits, unitChoiceHtml } from './unitChoice.js';

/** The themes, in the order the appearance dialog shows them. */
export const THEME_PRESETS = Object.freeze([
  { key: 'metallic-aurora', name: 'Metallic Aurora', description: 'Flagship graphite, teal, blue, violet, and green engineering theme.' },
  { key: 'aurora-path', name: 'Aurora Path', description: 'Deep teal and emerald propagation theme with restrained violet atmosphere.' },
  { key: 'aurora-vector', name: 'Aurora Vector', description: 'Futuristic graphite, deep teal, copper, peach, and pale-mint theme.' },
  { key: 'obsidian-command', name: 'Obsidian Command', description: 'Premium obsidian operations theme with bronze and champagne highlights.' },
]);
/** Interface densities. */
export const DENSITIES = Object.freeze(['comfortable', 'compact', 'dense']);
export const DEFAULT_THEME = 'metallic-aurora';
export const DEFAULT_DENSITY = 'compact';

/** A theme key that exists, else the default theme's key. */
export function normalizeTheme(key) {
  return THEME_PRESETS.some((t) => t.key === key) ? key : DEFAULT_THEME;
}

/** A density that exists, else compact. */
export function normalizeDensity(density) {
  return DENSITIES.includes(density) ? density : DEFAULT_DENSITY;
}

/** The current theme's preset. */
export function currentTheme(ui = state.ui) {
  const key = normalizeTheme(ui?.theme);
  return THEME_PRESETS.find((t) => t.key === key);
}

/** The world-map colours of the theme in force (read from the style sheet). */
export function activeThemePalette() {
  return readMapPalette(typeof document === 'undefined' ? null : document.body);
}

/** The body classes for interface choices: "density-{density}" and "theme-{key}". */
export function bodyClasses(ui) {
  return [`density-${normalizeDensity(ui?.density)}`, `theme-${normalizeTheme(ui?.theme)}`];
}

/**
 * Applies the interface choices: the body's density and theme classes, the dark colour scheme, both
 * density selectors and the map toggles; then the map and the overview's pictures are drawn again.
 */
export function applyPreviewUiR2() {
  const ui = state.ui;
  ui.theme = normalizeTheme(ui.theme);
  const body = document.body;
  for (const cls of [...body.classList]) if (/^(density|theme)-/.test(cls)) body.classList.remove(cls);
  body.classList.add(...bodyClasses(ui));
  document.documentElement.style.colorScheme = 'dark';
  for (const id of ['densitySelect', 'overviewDensitySelect']) {
    const select = $(id);
    if (select) select.value = normalizeDensity(ui.density);
  }
  const grayline = $('mapGraylineToggle');
  if (grayline) grayline.checked = ui.grayline !== false;
  const autoFit = $('mapAutoFitToggle');
  if (autoFit) autoFit.checked = ui.autoFitMap !== false;
  forgetThemeColours();
  requestMapRedraw();
  redrawVisuals();
}

/** One theme's card in the appearance dialog. */
export function themeCard(key) {
  const t = THEME_PRESETS.find((p) => p.key === key) ?? currentTheme();
  const selected = t.key === currentTheme().key;
  return (
    `<button type="button" class="theme-card theme-swatch-${esc(t.key)}${selected ? ' selected' : ''}" data-theme-choice="${esc(t.key)}" aria-pressed="${selected}">` +
    `<span class="theme-swatch" aria-hidden="true"><i></i><i></i><i></i><i></i></span>` +
    `<strong>${esc(t.name)}</strong><span class="theme-description">${esc(t.description)}</span></button>`
  );
}

const capitalised = (s) => s.charAt(0).toUpperCase() + s.slice(1);

/** The appearance dialog's HTML. */
export function interfaceLayoutHtml(ui = state.ui) {
  const density = normalizeDensity(ui?.density);
  return (
    '<h4>Appearance Theme</h4>' +
    `<div class="theme-cards">${THEME_PRESETS.map((t) => themeCard(t.key)).join('')}</div>` +
    '<p><strong>Locked layout:</strong> Every theme uses the same approved panel organization, navigation, spacing, workflow, and responsive behavior.</p>' +
    '<h4>Interface Density</h4><div class="density-choices">' +
    DENSITIES.map(
      (d) => `<button type="button" class="btn${d === density ? ' primary' : ''}" data-density-choice="${d}">${capitalised(d)}</button>`,
    ).join('') +
    `</div><p class="hint" id="interfaceLayoutCurrent">Current: ${esc(density)} density · ${esc(currentTheme(ui).name)} theme</p>` +
    unitChoiceHtml(ui)
  );
}

/** Opens the appearance dialog (Options → Interface Layout…). */
export function openInterfaceLayoutDialog() {
  showInfo('Appearance and Interface', interfaceLayoutHtml());
}

/** Stores a theme, applies, saves, shows the dialog again with the new state and says so. */
export function setInterfaceTheme(key) {
  state.ui.theme = normalizeTheme(key);
  applyPreviewUiR2();
  saveState();
  openInterfaceLayoutDialog();
  setStatus(`${currentTheme().name} theme applied.`);
}

/** Stores a density, applies, saves, shows the dialog again with the new state and says so. */
export function setInterfaceDensity(density) {
  state.ui.density = normalizeDensity(density);
  applyPreviewUiR2();
  saveState();
  openInterfaceLayoutDialog();
  setStatus(`${capitalised(state.ui.density)} density applied.`);
}

/** Stores the units choice, redraws every output in the new units, saves and says so. */
export function setInterfaceUnits(choice) {
  state.ui.units = UNIT_CHOICES.includes(choice) ? choice : 'auto';
  saveState();
  emitChange('units');
  openInterfaceLayoutDialog();
  setStatus(`Units: ${shownUnits() === 'metric' ? 'kilometres and metres' : 'miles and feet'}.`);
}

function setDensityQuietly(density) {
  state.ui.density = normalizeDensity(density);
  applyPreviewUiR2();
  saveState();
}

function setMapChoice(key, on) {
  state.ui[key] = on;
  saveState();
  requestMapRedraw();
}

/** Wires the density selectors, the map toggles and fit button, and the appearance dialog's choices. */
export function initPreviewUiR2() {
  for (const id of ['densitySelect', 'overviewDensitySelect']) {
    $(id)?.addEventListener('change', (ev) => setDensityQuietly(ev.target.value));
  }
  $('mapGraylineToggle')?.addEventListener('change', (ev) => setMapChoice('grayline', ev.target.checked));
  $('mapAutoFitToggle')?.addEventListener('change', (ev) => setMapChoice('autoFitMap', ev.target.checked));
  $('mapFitBtn')?.addEventListener('click', () => {
    const toggle = $('mapAutoFitToggle');
    if (toggle) toggle.checked = true;
    setMapChoice('autoFitMap', true);
  });
  $('infoModalBody')?.addEventListener('click', (ev) => {
    const target = ev.target instanceof Element ? ev.target : null;
    const theme = target?.closest('[data-theme-choice]');
    if (theme) setInterfaceTheme(theme.dataset.themeChoice);
    const density = target?.closest('[data-density-choice]');
    if (density) setInterfaceDensity(density.dataset.densityChoice);
    const units = target?.closest('[data-units-choice]');
    if (units) setInterfaceUnits(units.dataset.unitsChoice);
  });
  applyPreviewUiR2();
}
