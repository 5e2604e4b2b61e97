// The three Help texts, each shown in the information dialog.
import { APP_NAME, APP_TAGLINE, APP_VERSION } from '../core/constants.js';
import { esc } from '../core/dom.js';
import { showInfo } from './infoDialog.js';
import { currentTheme } from './themes.js';

const warning = (title, text) => `<div class="notice-box"><strong>${esc(title)}</strong> ${esc(text)}</div>`;
const para = (text) => `<p>${esc(text)}</p>`;

/** "Propagation Model Notes": what the score means and what the model and the antenna comparison include. */
export function modelNotesHtml() {
  return [
    warning(
      'Planning tool, not a guarantee.',
      'The score ranks the entered antenna and band possibilities against each other; it claims no exact S-unit, MUF or opening probability.',
    ),
    para(
      'The model includes short and long great-circle geometry, approximate solar illumination, seasonal tendencies, current or 45-day ' +
        'NOAA F10.7 and geomagnetic inputs when enabled, and simplified F2, NVIS, ground wave, Sporadic E, 6-meter tropo/troposcatter and ' +
        'meteor scatter mechanisms. The best window comes from a 24-hour hourly scan with the same inputs; it is a planning window, not an hourly forecast.',
    ),
    para(
      'The antenna comparison includes gain (estimated from the antenna type or overridden), orientation, height against the required ' +
        'elevation, power, feedline loss, ground system, receive-side assumptions, noise, terrain and clutter, the reliability posture and ' +
        'manually entered live evidence.',
    ),
    para(
      'VOACAP is not included. Whether the ionosphere can carry a band at all comes from the path\'s maximum usable frequency, hour by ' +
        'hour: the ITU-R P.1239 monthly median maps of foF2 and M(3000)F2 combined as ITU-R P.533 gives the basic MUF. A band above the ' +
        'path\'s 10 % MUF is graded Closed; the rest of the rating is the application\'s own disclosed comparative model.',
    ),
  ].join('');
}

/** "Accuracy & Integration Notice": where locations come from and how far to trust them. */
export function operationNoticeHtml() {
  return [
    warning(
      'Verify critical location data.',
      'Callbook, cluster, logger, city, postal, state or province and country data can be missing, outdated or approximate. Operators of ' +
        'directional antennas should verify and correct the resolved coordinates and grid before pointing.',
    ),
    para(
      'Exact operator-entered coordinates or grids take priority. Provider data is used when available, and city, state, country and ' +
        'regional-centroid fall-backs are marked approximate or low confidence.',
    ),
    para('Enable integrations only when they are needed, and verify what they report against their source.'),
    para('This software is a planning and analysis aid and comes without guarantees.'),
  ].join('');
}

/** "About LUMIVAR by ORVEX": name, version, theme, and what this release does. */
export function aboutHtml() {
  return [
    `<p class="about-name"><strong>${esc(APP_NAME)}</strong> — ${esc(APP_TAGLINE)}</p>`,
    `<dl class="kv info-kv"><dt>Version:</dt><dd>${esc(APP_VERSION)}</dd><dt>Appearance theme:</dt><dd>${esc(currentTheme().name)}</dd></dl>`,
    para(
      'This release starts clean: a blank station identity and no antennas, with the example antennas added only on request. An empty ' +
        'antenna library stays empty across restarts, and Reset Workspace keeps the antenna library. The toolbar calculates all antennas ' +
        'or the one selected; Band Analysis has an antenna filter, and its summary follows the filters.',
    ),
    para(
      'Logger and digital-mode integrations take the DX call, grid, band and mode from WSJT-X, JTDX, GridTracker, N1MM+, N3FJP, FLDigi, ' +
        'ADIF files and generic UDP messages, and can write the call and grid back to N3FJP and FLDigi.',
    ),
    para(
      'Operating modes: Local / Offline disables online, cluster, callbook, logger-network, update and LAN connections; Integration permits ' +
        'the enabled integrations and internet services; LAN adds authenticated shack-network access. Settings are stored in per-user ' +
        'application data, and saved credentials are protected.',
    ),
    para(
      'The offline place database comes from GeoNames cities1000, under the Creative Commons Attribution 4.0 licence. Place fall-backs ' +
        'may not be the exact transmitting location. QRZ XML and HamQTH lookups are optional.',
    ),
    para('Verify grids, coordinates and headings before you rely on them (Help → Accuracy & Integration Notice).'),
  ].join('');
}

export function showModelNotes() {
  showInfo('Propagation Model Notes', modelNotesHtml());
}

export function showOperationNotice() {
  showInfo('Accuracy & Integration Notice', operationNoticeHtml());
}

export function showAbout() {
  showInfo(`About ${APP_NAME}`, aboutHtml());
}
