// Empty offline place database, used until the generator in web/data/ has produced the real one.
window.ORVEX_CITY_DATA = { source: 'GeoNames cities1000', license: 'CC BY 4.0', snapshot: '', records: [] };
