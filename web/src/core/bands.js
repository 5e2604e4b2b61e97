// The amateur HF and 6 m bands the model covers, named by wavelength in metres (as text).

/** Every band-keyed map and band ordering uses these texts in this order (longest wavelength first). */
export const BAND_ORDER = ['160', '80', '60', '40', '30', '20', '17', '15', '12', '10', '6'];

/** Centre frequency of each band in MHz (used for take-off angles, the ADIF export and the overview). */
export const BAND_FREQUENCIES = {
  160: 1.9,
  80: 3.75,
  60: 5.35,
  40: 7.15,
  30: 10.12,
  20: 14.175,
  17: 18.118,
  15: 21.225,
  12: 24.94,
  10: 28.4,
  6: 50.2,
};
