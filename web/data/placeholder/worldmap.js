// Empty world map, used until the generator in web/data/ has produced the real outlines.
window.ORVEX_WORLD_LAND = [];
window.ORVEX_WORLD_COASTLINES = [];
