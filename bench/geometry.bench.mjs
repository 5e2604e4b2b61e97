// Times the path-geometry functions the band model calls for every band, antenna and hour:
// great-circle distance and bearing, sun elevation, and hop geometry. Prints ns per call.
// Usage: node bench/geometry.bench.mjs [calls]   (default 1000000)
import { greatCircle, solarElevation, requiredElevation } from '../web/src/geo/index.js';

const CALLS = Number(process.argv[2]) || 1_000_000;

// Inputs prepared up front so the loop measures the functions, not the input generation.
const POINTS = 1024;
const stations = Array.from({ length: POINTS }, (_, i) => ({
  latitude: ((i * 37) % 180) - 90 + 0.5,
  longitude: ((i * 71) % 360) - 180 + 0.25,
}));
const instants = Array.from({ length: POINTS }, (_, i) => Date.UTC(2024, 0, 1) + i * 3_600_000 * 7.3);
const miles = Array.from({ length: POINTS }, (_, i) => (i * 97) % 12000);
const heights = [110, 250, 300, 1, 100];

function time(name, fn) {
  let sink = 0;
  for (let i = 0; i < 20000; i++) sink += fn(i); // warm-up
  const start = process.hrtime.bigint();
  for (let i = 0; i < CALLS; i++) sink += fn(i);
  const ns = Number(process.hrtime.bigint() - start) / CALLS;
  console.log(`${name}/${CALLS}\t${ns.toFixed(1)} ns/call\t(checksum ${sink.toFixed(0)})`);
}

time('greatCircle', (i) => greatCircle(stations[i & 1023], stations[(i * 7 + 3) & 1023]).distance);
time('solarElevation', (i) => solarElevation(instants[i & 1023], stations[i & 1023].latitude, stations[i & 1023].longitude));
time('requiredElevation', (i) => requiredElevation(miles[i & 1023], heights[i % 5]).elevation);
