// The workspace: one object that every part of the page reads and changes. Members listed in
// snapshot.js are saved; the rest is rebuilt at every start.

/** Interface choices before the operator changes any (density, theme, map options). */
export const DEFAULT_UI = Object.freeze({ density: 'compact', grayline: true, autoFitMap: true, theme: 'metallic-aurora' });

/** Seconds of integration events before page load that are still taken as current. */
const EXTERNAL_EVENT_GRACE_MS = 30000;

/**
 * A fresh workspace with every member at its initial value. `nowMs` (epoch milliseconds) sets the cut-off
 * before which external events are treated as history. `settings` and `displayStates` start empty
 * here; the settings module fills them with each setting's default before the saved copy is loaded, and
 * their keys are the known setting keys a snapshot may restore.
 */
export function createState(nowMs = Date.now()) {
  return {
    // Saved with the workspace.
    settings: {},
    displayStates: {},
    customProfiles: {},
    profile: 'Basic HF',
    antennas: [],
    analysisAntenna: '',
    dxAntennaSetups: [],
    activeDxAntennaSetupId: '',
    origin: null,
    destination: null,
    savedLocations: [],
    recentLocations: [],
    recentAnalyses: [],
    analysisTimeLocked: false,
    dxCall: '',
    activeLogger: 'manual',
    gpsPositionLocked: false,
    ui: { ...DEFAULT_UI },

    // In memory only.
    solar: null,
    results: [],
    seasonal: {},
    // The inputs of the calculation that made `results` (analysis/analysisRecord.js), or null.
    lastAnalysis: null,
    terrainProfile: null,
    editingAntenna: -1,
    editingDxAntennaSetup: -1,
    pendingLocationWhich: null,
    locationModalResolve: null,

    integrationConfig: null,
    integrationStatus: null,
    integrationEvents: [],
    integrationEventsMissed: 0,
    liveResultNote: '',
    integrationDirty: false,
    processedIntegrationEvents: new Set(),
    externalEventCutoff: nowMs - EXTERNAL_EVENT_GRACE_MS,
    integrationIgnoreBefore: 0,
    lastExternalUpdate: null,
    // Answer of the last connectivity probe: null while none has answered, then true or false.
    connectivityProbeOnline: null,

    adifRecords: [],
    loggerConfig: null,
    loggerContact: null,
    loggerActivityIgnoreBefore: 0,
    loggerContactIgnoreBefore: 0,
    lastLoggerEventKey: '',
    loggerConnectorMessage: '',
    loggerAnalysisCall: '',
    loggerEnrichedCall: '',

    callbookCache: new Map(),
    callbookPending: new Map(),
    lastAutoLookupCall: '',
    callbookProviderStatus: null,

    lastUpdateCheck: null,
    verifiedUpdate: null,

    clusterSpots: [],
    selectedClusterSpot: null,
    clusterPaused: false,
    clusterIgnoreBefore: 0,

    gpsStatus: null,
    gpsPorts: [],
    gpsPortableActive: false,
    // While a portable GPS position is in use: { origin, originInput } of the home station it replaced.
    gpsHomeSnapshot: null,
    gpsLastAppliedFixKey: '',
    gpsLastRecalcAt: 0,
  };
}

/** The page's one workspace. */
export const state = createState();
