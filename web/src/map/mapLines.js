// Lines drawn on the world map are cut where they cross the antimeridian, so that a path leaving the
// right edge comes back in at the left edge instead of being drawn straight across the whole map.

/**
 * Splits a line of {lat, lon} points (degrees) wherever two neighbours lie more than 180° of longitude
 * apart, i.e. more than half the map width. Each cut ends one run at the map edge it crossed and
 * starts the next at the opposite edge, at the latitude where the step crosses the antimeridian.
 * Returns a list of runs; a run may hold a single point.
 */
export function splitAtAntimeridian(points) {
  const runs = [];
  let run = [];
  for (const p of points) {
    const prev = run.at(-1);
    if (prev && Math.abs(p.lon - prev.lon) > 180) {
      const eastward = p.lon < prev.lon;
      const edge = eastward ? 180 : -180;
      const unwrapped = eastward ? p.lon + 360 : p.lon - 360;
      const t = (edge - prev.lon) / (unwrapped - prev.lon);
      const lat = prev.lat + t * (p.lat - prev.lat);
      run.push({ lat, lon: edge });
      runs.push(run);
      run = [{ lat, lon: -edge }];
    }
    run.push(p);
  }
  if (run.length) runs.push(run);
  return runs;
}

/** Runs of {lat, lon} points projected to runs of [x, y] (CSS px). */
export function projectRuns(runs, projection) {
  return runs.map((run) => run.map((p) => [projection.x(p.lon), projection.y(p.lat)]));
}
