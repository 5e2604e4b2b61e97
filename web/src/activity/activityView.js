// The band-activity list: every station heard lately with its country, grid, band, SNR, when it was
// last heard, bearing and distance from home, the model's score and its log-book mark. Sortable by any
// column, filtered by band, continent and "CQ only". A new decode changes one row in place (and moves
// it to its sorted place) instead of redrawing thousands.
import { esc } from '../core/dom.js';
import { greatCircle } from '../geo/greatCircle.js';
import { maidenheadToLatLon, validMaidenheadGrid } from '../geo/maidenhead.js';
import { state } from '../state/state.js';
import { knownCountry } from './countryLookup.js';
import { scoringSquare, stationScore } from './stationScore.js';
import { WORKED_LABELS, workedMark } from './workedBefore.js';

export const COLUMNS = [
  ['call', 'Call'], ['country', 'Country'], ['continent', 'Cont.'], ['grid', 'Grid'], ['band', 'Band'], ['snr', 'SNR'],
  ['last', 'Last heard'], ['bearing', 'Bearing'], ['distance', 'Distance'], ['score', 'Score'], ['mark', 'Log'],
];

/** Fills a row's derived members from what is known now: country, position, bearing, distance, score, mark. */
export function deriveRow(row, { origin = state.origin, index = null, nowMs = Date.now(), score = stationScore } = {}) {
  const country = knownCountry(row.call);
  row.country = country ?? null;
  row.entity = country?.entity ?? '';
  row.continent = country?.continent ?? '';
  let position = null;
  if (validMaidenheadGrid(row.grid)) {
    const [latitude, longitude] = maidenheadToLatLon(row.grid);
    position = { latitude, longitude };
  } else if (country && Number.isFinite(country.latitude)) {
    position = { latitude: country.latitude, longitude: country.longitude };
  }
  row.position = position;
  if (position && origin && Number.isFinite(origin.latitude) && Number.isFinite(origin.longitude)) {
    const gc = greatCircle(origin, position);
    row.bearing = gc.bearing;
    row.distance = gc.distance;
  } else {
    row.bearing = null;
    row.distance = null;
  }
  const s = score(scoringSquare(row), row.band, nowMs);
  row.score = Number.isFinite(s) ? Math.round(s) : null;
  row.mark = index ? workedMark(index, row.call, row.entity, row.band) : '';
  return row;
}

const value = (row, key) => (key === 'country' ? row.entity : row[key]);

/** A comparator for a column and direction (1 ascending, −1 descending); empty values sort last. */
export function rowComparator(key, dir) {
  return (a, b) => {
    const x = value(a, key);
    const y = value(b, key);
    const xe = x === null || x === undefined || x === '';
    const ye = y === null || y === undefined || y === '';
    if (xe || ye) return xe === ye ? a.key.localeCompare(b.key) : xe ? 1 : -1;
    const c = typeof x === 'number' && typeof y === 'number' ? x - y : String(x).localeCompare(String(y));
    return c !== 0 ? c * dir : a.key.localeCompare(b.key);
  };
}

/** Whether a row passes the filters {band, continent, cqOnly}. */
export function rowPasses(row, filters) {
  if (filters.band && row.band !== filters.band) return false;
  if (filters.continent && row.continent !== filters.continent) return false;
  return !filters.cqOnly || row.cq;
}

const two = (n) => String(n).padStart(2, '0');
function clock(ms) {
  const d = new Date(ms);
  return `${two(d.getUTCHours())}:${two(d.getUTCMinutes())}:${two(d.getUTCSeconds())}Z`;
}

/** The cells of one row as HTML. */
export function rowCells(row) {
  const dash = '—';
  const cells = [
    `<strong>${esc(row.call)}</strong>${row.cq ? ' <span class="tag">CQ</span>' : ''}`,
    row.country === null ? dash : esc(row.entity || '…'),
    esc(row.continent || dash),
    esc(row.grid || dash),
    row.band ? `${esc(row.band)} m` : dash,
    Number.isFinite(row.snr) ? `${row.snr > 0 ? '+' : ''}${row.snr}` : dash,
    clock(row.last),
    Number.isFinite(row.bearing) ? `${Math.round(row.bearing)}°` : dash,
    Number.isFinite(row.distance) ? `${Math.round(row.distance).toLocaleString('en-US')} mi` : dash,
    Number.isFinite(row.score) ? String(row.score) : dash,
    row.mark ? `<span class="mark mark-${row.mark}">${WORKED_LABELS[row.mark]}</span>` : '',
  ];
  return cells.map((c) => `<td>${c}</td>`).join('');
}

/**
 * A list view over a table body. `show(rows)` draws everything (a new sort or filter); `update(changed,
 * removed)` changes only those rows, each moved to its sorted place.
 */
export class ActivityTable {
  constructor(tbody, { sortKey = 'last', sortDir = -1, filters = {} } = {}) {
    this.tbody = tbody;
    this.sortKey = sortKey;
    this.sortDir = sortDir;
    this.filters = { band: '', continent: '', cqOnly: false, ...filters };
    this.shown = [];
    this.trs = new Map();
    this.compare = rowComparator(sortKey, sortDir);
  }

  setSort(key, dir) {
    this.sortKey = key;
    this.sortDir = dir;
    this.compare = rowComparator(key, dir);
  }

  makeTr(row) {
    const tr = document.createElement('tr');
    tr.dataset.key = row.key;
    tr.innerHTML = rowCells(row);
    this.paint(tr, row);
    return tr;
  }

  paint(tr, row) {
    tr.className = [row.alert ? 'alert' : '', row.key === this.selected ? 'selected' : '', row.mark ? `row-${row.mark}` : ''].filter(Boolean).join(' ');
  }

  show(rows) {
    this.shown = rows.filter((r) => rowPasses(r, this.filters)).sort(this.compare);
    this.trs = new Map();
    const frag = document.createDocumentFragment();
    for (const row of this.shown) {
      const tr = this.makeTr(row);
      this.trs.set(row.key, tr);
      frag.append(tr);
    }
    this.tbody.replaceChildren(frag);
  }

  remove(key) {
    const tr = this.trs.get(key);
    if (!tr) return;
    tr.remove();
    this.trs.delete(key);
    const at = this.shown.findIndex((r) => r.key === key);
    if (at >= 0) this.shown.splice(at, 1);
  }

  /** The index where a row belongs in the sorted list (binary search). */
  place(row) {
    let lo = 0;
    let hi = this.shown.length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (this.compare(this.shown[mid], row) < 0) lo = mid + 1;
      else hi = mid;
    }
    return lo;
  }

  update(changed, removed = []) {
    for (const key of removed) this.remove(key);
    for (const row of changed) {
      const tr = this.trs.get(row.key);
      if (tr) {
        const at = this.shown.indexOf(row);
        if (at >= 0) this.shown.splice(at, 1);
      }
      if (!rowPasses(row, this.filters)) {
        if (tr) {
          tr.remove();
          this.trs.delete(row.key);
        }
        continue;
      }
      const at = this.place(row);
      this.shown.splice(at, 0, row);
      const el = tr ?? this.makeTr(row);
      if (tr) {
        el.innerHTML = rowCells(row);
        this.paint(el, row);
      } else {
        this.trs.set(row.key, el);
      }
      const next = this.shown[at + 1];
      const before = next ? this.trs.get(next.key) : null;
      if (el.nextSibling !== before || el.parentNode !== this.tbody) this.tbody.insertBefore(el, before ?? null);
    }
  }
}
