// The overview's Heard Stations card: the five stations heard lately with the best predicted score on
// their band; a click makes one the DX target like a click in the activity list.
import { $, esc } from '../core/dom.js';
import { activityRows } from '../activity/activityStore.js';
import { setDxTarget } from '../activity/dxTarget.js';
import { WORKED_LABELS } from '../activity/workedBefore.js';

export const HEARD_CARD_ROWS = 5;

/** The rows the card shows: best score first (unscored last), then most recently heard. */
export function bestHeard(rows, count = HEARD_CARD_ROWS) {
  const score = (r) => (Number.isFinite(r.score) ? r.score : -1);
  return [...rows].sort((a, b) => score(b) - score(a) || b.last - a.last).slice(0, count);
}

let shown = [];

export function renderHeardCard() {
  const list = $('overviewHeardList');
  if (!list) return;
  shown = bestHeard(activityRows());
  if (shown.length === 0) {
    list.innerHTML = '<li class="empty">No stations heard yet.</li>';
    return;
  }
  list.innerHTML = shown
    .map((r, i) => {
      const detail = [r.entity, r.band ? `${r.band} m` : '', Number.isFinite(r.snr) ? `${r.snr > 0 ? '+' : ''}${r.snr} dB` : '', WORKED_LABELS[r.mark] ?? '']
        .filter(Boolean)
        .join(' · ');
      const score = Number.isFinite(r.score) ? String(r.score) : '—';
      return `<li><button type="button" class="heard-item" data-heard-index="${i}"><span class="heard-call">${esc(r.call)}${r.cq ? ' CQ' : ''}</span><span class="heard-score">${score}</span><span class="heard-detail">${esc(detail)}</span></button></li>`;
    })
    .join('');
}

/** Wires the card's clicks (the rest of the overview redraws it through its own hooks). */
export function initHeardCard() {
  $('overviewHeardList')?.addEventListener('click', (ev) => {
    const item = ev.target instanceof Element ? ev.target.closest('[data-heard-index]') : null;
    const row = item ? shown[Number(item.dataset.heardIndex)] : null;
    if (row) setDxTarget(row);
  });
}
