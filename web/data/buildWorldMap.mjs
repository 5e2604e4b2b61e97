// Generates web/data/out/worldmap.js, the overview map's land and coastlines, from Natural Earth's
// 1:110m land (public domain) as shipped in the world-atlas package.
// Usage: node web/data/buildWorldMap.mjs [OUTFILE]
import { readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { feature } from 'topojson-client';
import { pointCount, worldMapScript, worldOutlines } from './worldOutlines.mjs';
import { writeFileAtomic } from './writeFileAtomic.mjs';

const require = createRequire(import.meta.url);
const here = path.dirname(fileURLToPath(import.meta.url));

/** GeoJSON geometry → its polygons' coordinates ([outer ring, ...holes] each). */
function polygonsOf(geometry) {
  if (!geometry) return [];
  if (geometry.type === 'Polygon') return [geometry.coordinates];
  if (geometry.type === 'MultiPolygon') return geometry.coordinates;
  if (geometry.type === 'GeometryCollection') return geometry.geometries.flatMap(polygonsOf);
  return [];
}

/** Builds the map script text; returns { text, land, coastlines }. */
export async function generateWorldMap() {
  const file = require.resolve('world-atlas/land-110m.json');
  const topology = JSON.parse(await readFile(file, 'utf8'));
  if (!topology.objects?.land) throw new Error(`${file} has no "land" object`);
  const land = feature(topology, topology.objects.land);
  const features = land.type === 'FeatureCollection' ? land.features : [land];
  const outlines = worldOutlines(features.flatMap((f) => polygonsOf(f.geometry)));
  const version = require('world-atlas/package.json').version;
  const source = `Natural Earth 1:110m land (public domain), world-atlas ${version}`;
  return { text: worldMapScript(outlines, source), ...outlines };
}

/** Writes the map to `outFile` and prints what it holds. */
export async function writeWorldMap(outFile = path.join(here, 'out', 'worldmap.js')) {
  const { text, land, coastlines } = await generateWorldMap();
  await writeFileAtomic(outFile, text);
  console.log(
    `worldmap.js: ${land.length} land polygons (${pointCount(land)} points), ` +
      `${coastlines.length} coastlines (${pointCount(coastlines)} points)`,
  );
}

if (import.meta.url === pathToFileURL(process.argv[1] || '').href) {
  writeWorldMap(process.argv[2] && path.resolve(process.argv[2])).catch((err) => {
    console.error(`worldmap.js: ${err.message}`);
    process.exit(1);
  });
}
