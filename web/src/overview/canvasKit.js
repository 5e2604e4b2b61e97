// Shared by the overview's canvases: sizing a canvas to its displayed size and reading the theme's
// colours from the style sheet (cached until the theme changes).
import { displayedSize } from '../map/canvasSize.js';

/** Largest device pixel ratio the overview's canvases draw at: sharper gains nothing visible. */
export const MAX_CANVAS_RATIO = 2;

/**
 * Sizes a canvas to its displayed size (as of the last layout, see map/canvasSize.js) times the device
 * pixel ratio (1…2) and returns {ctx, width, height} in CSS px with the drawing scaled to them; null
 * when the canvas is not displayed.
 */
export function fitCanvas(canvas) {
  const size = displayedSize(canvas);
  if (!size) return null;
  const { width, height } = size;
  const ratio = Math.min(MAX_CANVAS_RATIO, Math.max(1, globalThis.devicePixelRatio || 1));
  const pw = Math.round(width * ratio);
  const ph = Math.round(height * ratio);
  if (canvas.width !== pw) canvas.width = pw;
  if (canvas.height !== ph) canvas.height = ph;
  const ctx = canvas.getContext('2d');
  if (!ctx) return null;
  ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
  ctx.clearRect(0, 0, width, height);
  return { ctx, width, height, ratio };
}

/** Style-sheet colours the canvases read: member → custom property. */
export const THEME_COLOUR_PROPERTIES = Object.freeze({
  accent: ['--accent', '#2ed9c3'],
  brand: ['--brand', '#5aa8ff'],
  accent2: ['--accent-2', '#8c70ff'],
  good: ['--good', '#46d07f'],
  warn: ['--warn', '#f2b84b'],
  ink: ['--ink', '#dbe5ee'],
  muted: ['--muted', '#8397a8'],
  line: ['--line', '#243443'],
});

let cached = null;

/** The theme's colours for the canvases (read once per theme; see forgetThemeColours). */
export function themeColours() {
  if (cached) return cached;
  const style = typeof document !== 'undefined' && typeof getComputedStyle === 'function' ? getComputedStyle(document.body) : null;
  const colours = {};
  for (const [key, [prop, def]] of Object.entries(THEME_COLOUR_PROPERTIES)) {
    colours[key] = (style && style.getPropertyValue(prop).trim()) || def;
  }
  cached = colours;
  return colours;
}

/** Forgets the cached colours; the next drawing reads them again (after a theme change). */
export function forgetThemeColours() {
  cached = null;
}

/** A colour (#rgb, #rrggbb or rgb()/rgba()) at another opacity, as rgba() text; other texts as they are. */
export function withAlpha(colour, alpha) {
  const c = String(colour).trim();
  let m = /^#([0-9a-f]{6})$/i.exec(c);
  if (m) {
    const n = parseInt(m[1], 16);
    return `rgba(${(n >> 16) & 255}, ${(n >> 8) & 255}, ${n & 255}, ${alpha})`;
  }
  m = /^#([0-9a-f]{3})$/i.exec(c);
  if (m) {
    const [r, g, b] = [...m[1]].map((h) => parseInt(h + h, 16));
    return `rgba(${r}, ${g}, ${b}, ${alpha})`;
  }
  m = /^rgba?\(\s*([\d.]+)\s*,\s*([\d.]+)\s*,\s*([\d.]+)/i.exec(c);
  return m ? `rgba(${m[1]}, ${m[2]}, ${m[3]}, ${alpha})` : c;
}
