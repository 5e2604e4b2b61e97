// Monthly median E-layer critical frequency foE of ITU-R P.1239 (Annex 1, § 3): foE⁴ = A·B·C·D from the
// 10.7 cm solar flux, the season, the latitude and the solar zenith angle, with its night-time floor.

const DEG = Math.PI / 180;

/**
 * The parts of foE that a place keeps all day: {abc = A·B·C, p, floor = the night-time minimum of
 * foE⁴} for a 10.7 cm flux (sfu), a latitude and the sun's declination (degrees).
 */
export function foEDay(flux, latDeg, declDeg) {
  const A = 1 + 0.0094 * (flux - 66);
  const absLat = Math.abs(latDeg);
  const cosLat = Math.cos(latDeg * DEG);
  const low = absLat < 32;
  const m = low ? -1.93 + 1.92 * cosLat : 0.11 - 0.49 * cosLat;
  const N = Math.min(Math.abs(latDeg - declDeg), 80);
  const B = Math.cos(N * DEG) ** m;
  const C = low ? 23 + 116 * cosLat : 92 + 35 * cosLat;
  return { abc: A * B * C, p: absLat <= 12 ? 1.31 : 1.2, floor: 0.004 * (1 + 0.021 * flux) ** 2 };
}

/** foE in MHz from the parts of foEDay and the sun's zenith angle (degrees). */
export function foEAtZenith(day, zenithDeg) {
  const { p } = day;
  let D;
  if (zenithDeg <= 73) D = Math.cos(zenithDeg * DEG) ** p;
  else if (zenithDeg < 90) D = Math.cos((zenithDeg - 6.27e-13 * (zenithDeg - 50) ** 8) * DEG) ** p;
  else D = 0.072 ** p * Math.exp(25.2 - 0.28 * zenithDeg);
  return Math.sqrt(Math.sqrt(Math.max(day.abc * D, day.floor)));
}

/**
 * foE in MHz at a place of latitude `latDeg` when the sun's declination is `declDeg` and its zenith
 * angle `zenithDeg` (degrees), for a 10.7 cm flux `flux` (sfu). By night (zenith ≥ 90°) the factor D
 * decays with the zenith angle; the result never falls below the night-time minimum
 * foE⁴ = 0.004·(1 + 0.021·Φ)².
 */
export function foE(flux, latDeg, declDeg, zenithDeg) {
  return foEAtZenith(foEDay(flux, latDeg, declDeg), zenithDeg);
}
