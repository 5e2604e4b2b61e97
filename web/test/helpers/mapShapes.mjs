// Checks shared by the map outline tests and the check of the generated worldmap.js.
import assert from 'node:assert/strict';

/**
 * Asserts that every shape is map-ready: [lon, lat] pairs with at most two decimals inside
 * −180…180 / −90…90, no step wider than half the map except along a pole, no repeated point, and
 * (for polygons) closed.
 */
export function assertMapShapes(shapes, { closed }) {
  shapes.forEach((shape, i) => {
    assert.ok(shape.length >= (closed ? 4 : 2), `shape ${i} has ${shape.length} points`);
    shape.forEach(([lon, lat], j) => {
      for (const v of [lon, lat]) {
        assert.ok(Math.abs(v * 100 - Math.round(v * 100)) < 1e-6, `shape ${i} point ${j}: ${v}`);
      }
      assert.ok(Math.abs(lon) <= 180 && Math.abs(lat) <= 90, `shape ${i} point ${j} out of range`);
      if (j === 0) return;
      const [plon, plat] = shape[j - 1];
      assert.ok(plon !== lon || plat !== lat, `shape ${i} repeats point ${j}`);
      const alongPole = Math.abs(lat) === 90 && plat === lat;
      assert.ok(Math.abs(lon - plon) <= 180 || alongPole, `shape ${i} jumps across the map at point ${j}`);
    });
    if (closed) assert.deepEqual(shape.at(-1), shape[0], `shape ${i} is not closed`);
  });
}
