// Identity of the application and the key its workspace is stored under.

/** Product name shown in the header, the report and the About box. */
export const APP_NAME = 'LUMIVAR by ORVEX';
/** Version text shown on the page; matches the host's version label. */
export const APP_VERSION = 'Beta v1.3.74';
/** Release name shown beside the product name. */
export const APP_TAGLINE = 'Skyloom';
/** Local-storage key of the saved workspace. Changing it would orphan every operator's saved workspace. */
export const STORAGE_KEY = 'orvex-lumivar-v042';

/** Operating modes the route form offers, in the order shown. */
export const MODE_CHOICES = ['SSB', 'CW', 'Digital weak-signal', 'AM', 'FM'];
/** Path selections the route form offers, in the order shown. */
export const PATH_MODE_CHOICES = ['Short path', 'Long path', 'Compare both'];
