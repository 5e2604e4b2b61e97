// Draws the program's window icon (ORVEX.ico: a dark disc with a teal ring and three radio-wave arcs
// rising from a station dot) as a 32-bit Windows icon with 64, 32 and 16 pixel images.
// Usage: node tools/make-icon.mjs OUT.ico
import { writeFileSync } from 'node:fs';

const TEAL = [45, 212, 191];
const NAVY = [13, 26, 42];

/** Coverage 0..1 of a shape given its signed distance (negative inside) at a pixel. */
const cover = (d) => Math.max(0, Math.min(1, 0.5 - d));

function pixel(x, y, size) {
  const s = 64 / size;
  const px = (x + 0.5) * s;
  const py = (y + 0.5) * s;
  const r = Math.hypot(px - 32, py - 32);
  const disc = cover((r - 30) / s);
  const ring = cover((Math.abs(r - 28.5) - 1.6) / s);
  // Waves: arcs around the station dot at the lower left, limited to the upper-right quarter.
  const ox = 20;
  const oy = 44;
  const dr = Math.hypot(px - ox, py - oy);
  const angle = Math.atan2(oy - py, px - ox);
  let wave = 0;
  if (angle > 0.15 && angle < Math.PI / 2 - 0.15) {
    for (const radius of [9, 16, 23]) wave = Math.max(wave, cover((Math.abs(dr - radius) - 1.9) / s));
  }
  const dot = cover((dr - 3.6) / s);
  const teal = Math.max(ring, wave, dot) * disc;
  const rgb = NAVY.map((c, i) => Math.round(c * (1 - teal) + TEAL[i] * teal));
  return [...rgb, Math.round(255 * disc)];
}

/** One icon image: BITMAPINFOHEADER, BGRA rows bottom-up, and the 1-bit AND mask (all zero). */
function image(size) {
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

const sizes = [64, 32, 16];
const images = sizes.map(image);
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
const out = process.argv[2];
if (!out) {
  console.error('usage: node tools/make-icon.mjs OUT.ico');
  process.exit(2);
}
writeFileSync(out, Buffer.concat([dir, ...images]));
