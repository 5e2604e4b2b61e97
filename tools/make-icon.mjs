// Draws the program's icon: a dark disc with a teal ring and three radio-wave arcs rising from a station
// dot. One drawing, three forms:
//   OUT.ico         the window icon beside the program in the build tree (32-bit, 64, 32 and 16 pixels);
//   --theme DIR     the installed icon in the desktop's hicolor theme: DIR/hicolor/scalable/apps/lumivar.svg
//                   and DIR/hicolor/NxN/apps/lumivar.png for every size in THEME_SIZES.
// Usage: node tools/make-icon.mjs [OUT.ico] [--theme DIR]
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { deflateSync } from 'node:zlib';

const TEAL = [45, 212, 191];
const NAVY = [13, 26, 42];
const hex = (rgb) => `#${rgb.map((c) => c.toString(16).padStart(2, '0')).join('')}`;

// The drawing on a 64-unit square; the raster and the SVG forms both read these.
const DISC = { r: 30 };
const RING = { r: 28.5, width: 3.2 };
const STATION = { x: 20, y: 44, r: 3.6 };
const WAVES = { radii: [9, 16, 23], width: 3.8, from: 0.15, to: Math.PI / 2 - 0.15 };

/** The name the desktop entry and the window use for the icon. */
export const ICON_NAME = 'lumivar';
/** The PNG sizes of the theme: the common menu, panel and launcher sizes. */
export const THEME_SIZES = [16, 22, 24, 32, 48, 64, 128, 256];

/** Coverage 0..1 of a shape given its signed distance (negative inside) at a pixel. */
const cover = (d) => Math.max(0, Math.min(1, 0.5 - d));

/** RGBA of pixel (x, y) of a size×size image. */
function pixel(x, y, size) {
  const s = 64 / size;
  const px = (x + 0.5) * s;
  const py = (y + 0.5) * s;
  const r = Math.hypot(px - 32, py - 32);
  const disc = cover((r - DISC.r) / s);
  const ring = cover((Math.abs(r - RING.r) - RING.width / 2) / s);
  // Waves: arcs around the station dot at the lower left, limited to the upper-right quarter.
  const dr = Math.hypot(px - STATION.x, py - STATION.y);
  const angle = Math.atan2(STATION.y - py, px - STATION.x);
  let wave = 0;
  if (angle > WAVES.from && angle < WAVES.to) {
    for (const radius of WAVES.radii) wave = Math.max(wave, cover((Math.abs(dr - radius) - WAVES.width / 2) / s));
  }
  const dot = cover((dr - STATION.r) / s);
  const teal = Math.max(ring, wave, dot) * disc;
  const rgb = NAVY.map((c, i) => Math.round(c * (1 - teal) + TEAL[i] * teal));
  return [...rgb, Math.round(255 * disc)];
}

/** One icon image: BITMAPINFOHEADER, BGRA rows bottom-up, and the 1-bit AND mask (all zero). */
function icoImage(size) {
  const header = Buffer.alloc(40);
  header.writeUInt32LE(40, 0);
  header.writeInt32LE(size, 4);
  header.writeInt32LE(size * 2, 8); // colour image and mask
  header.writeUInt16LE(1, 12);
  header.writeUInt16LE(32, 14);
  const pixels = Buffer.alloc(size * size * 4);
  for (let y = 0; y < size; y++) {
    for (let x = 0; x < size; x++) {
      const [r, g, b, a] = pixel(x, y, size);
      const o = ((size - 1 - y) * size + x) * 4;
      pixels[o] = b;
      pixels[o + 1] = g;
      pixels[o + 2] = r;
      pixels[o + 3] = a;
    }
  }
  const maskRow = Math.ceil(size / 32) * 4;
  return Buffer.concat([header, pixels, Buffer.alloc(maskRow * size)]);
}

/** A Windows icon file holding the images of `sizes`. */
export function ico(sizes = [64, 32, 16]) {
  const images = sizes.map(icoImage);
  const dir = Buffer.alloc(6 + 16 * sizes.length);
  dir.writeUInt16LE(1, 2);
  dir.writeUInt16LE(sizes.length, 4);
  let offset = dir.length;
  sizes.forEach((size, i) => {
    const e = 6 + 16 * i;
    dir[e] = size % 256;
    dir[e + 1] = size % 256;
    dir.writeUInt16LE(1, e + 4);
    dir.writeUInt16LE(32, e + 6);
    dir.writeUInt32LE(images[i].length, e + 8);
    dir.writeUInt32LE(offset, e + 12);
    offset += images[i].length;
  });
  return Buffer.concat([dir, ...images]);
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(buf) {
  let c = 0xffffffff;
  for (const byte of buf) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function pngChunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

/** A size×size PNG (8-bit RGBA, no filtering). */
export function png(size) {
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(size, 0);
  ihdr.writeUInt32BE(size, 4);
  ihdr[8] = 8; // bits per channel
  ihdr[9] = 6; // RGBA
  const rows = Buffer.alloc(size * (1 + size * 4));
  for (let y = 0; y < size; y++) {
    const row = y * (1 + size * 4); // each row starts with filter type 0
    for (let x = 0; x < size; x++) rows.set(pixel(x, y, size), row + 1 + x * 4);
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    pngChunk('IHDR', ihdr),
    pngChunk('IDAT', deflateSync(rows, { level: 9 })),
    pngChunk('IEND', Buffer.alloc(0)),
  ]);
}

/** The same drawing as scalable vector graphics. */
export function svg() {
  const { x, y } = STATION;
  const point = (r, a) => `${(x + r * Math.cos(a)).toFixed(3)} ${(y - r * Math.sin(a)).toFixed(3)}`;
  // Each wave runs anticlockwise on screen from its lower end to its upper end; butt caps end it along
  // the radius, as the raster form cuts it.
  const waves = WAVES.radii
    .map((r) => `    <path d="M${point(r, WAVES.from)} A${r} ${r} 0 0 0 ${point(r, WAVES.to)}"/>`)
    .join('\n');
  return `<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">
  <title>Lumivar</title>
  <clipPath id="disc"><circle cx="32" cy="32" r="${DISC.r}"/></clipPath>
  <circle cx="32" cy="32" r="${DISC.r}" fill="${hex(NAVY)}"/>
  <g clip-path="url(#disc)" fill="none" stroke="${hex(TEAL)}">
    <circle cx="32" cy="32" r="${RING.r}" stroke-width="${RING.width}"/>
    <g stroke-width="${WAVES.width}">
${waves}
    </g>
    <circle cx="${x}" cy="${y}" r="${STATION.r}" fill="${hex(TEAL)}" stroke="none"/>
  </g>
</svg>
`;
}

/** Writes the hicolor theme's files below `dir`; returns their paths relative to it. */
export function writeTheme(dir) {
  const files = [[path.join('hicolor', 'scalable', 'apps', `${ICON_NAME}.svg`), svg()]];
  for (const size of THEME_SIZES) files.push([path.join('hicolor', `${size}x${size}`, 'apps', `${ICON_NAME}.png`), png(size)]);
  for (const [rel, content] of files) {
    mkdirSync(path.join(dir, path.dirname(rel)), { recursive: true });
    writeFileSync(path.join(dir, rel), content);
  }
  return files.map(([rel]) => rel);
}

function main(args) {
  let icoOut = null;
  let themeDir = null;
  for (let i = 0; i < args.length; i++) {
    if (args[i] === '--theme') themeDir = args[++i];
    else icoOut = args[i];
  }
  if (!icoOut && !themeDir) {
    console.error('usage: node tools/make-icon.mjs [OUT.ico] [--theme DIR]');
    process.exit(2);
  }
  if (icoOut) writeFileSync(icoOut, ico());
  if (themeDir) writeTheme(themeDir);
}

if (import.meta.url === `file://${process.argv[1]}`) main(process.argv.slice(2));
