// The menu bar: File, Workspace, Options and Help. One menu is open at a time; its list is kept inside
// the window however narrow the window is.

const EDGE_MARGIN = 8; // px kept between an open list and the window's edges

/**
 * Where an open list goes, as its left offset (px) from the menu's left edge. It starts aligned to the
 * menu's left edge; if its right edge would pass the window's right edge less 8 px it is aligned to the
 * menu's right edge; if its left edge then sits less than 8 px from the window's left edge it starts
 * 8 px from it. `listWidth` is the width after the list's maximum width (window width less 16 px).
 */
export function placeMenuList(menuLeft, menuRight, listWidth, viewportWidth) {
  let left = menuLeft;
  if (left + listWidth > viewportWidth - EDGE_MARGIN) left = menuRight - listWidth;
  if (left < EDGE_MARGIN) left = EDGE_MARGIN;
  return left - menuLeft;
}

function allMenus() {
  return Array.from(document.querySelectorAll('.menubar .menu'));
}

function setOpen(menu, open) {
  menu.classList.toggle('open', open);
  menu.querySelector('.menu-title')?.setAttribute('aria-expanded', String(open));
}

/** Closes every open menu. */
export function closeAllMenus() {
  if (typeof document === 'undefined') return;
  for (const menu of allMenus()) setOpen(menu, false);
}

/** Aligns an open menu's list to the menu and keeps it inside the window. */
export function positionOpenMenu(menu) {
  const list = menu.querySelector('.menu-list');
  if (!list) return;
  const viewportWidth = window.innerWidth;
  list.style.maxWidth = `${Math.max(0, viewportWidth - 2 * EDGE_MARGIN)}px`;
  list.style.left = '0px';
  const menuRect = menu.getBoundingClientRect();
  const listWidth = list.getBoundingClientRect().width;
  list.style.left = `${placeMenuList(menuRect.left, menuRect.right, listWidth, viewportWidth)}px`;
}

/** Wires the menu titles, closing on outside clicks and Escape, and re-alignment on resize. */
export function initMenus() {
  for (const menu of allMenus()) {
    menu.querySelector('.menu-title')?.addEventListener('click', (ev) => {
      ev.stopPropagation();
      const willOpen = !menu.classList.contains('open');
      closeAllMenus();
      if (willOpen) {
        setOpen(menu, true);
        positionOpenMenu(menu);
      }
    });
  }
  document.addEventListener('click', (ev) => {
    if (!(ev.target instanceof Element) || !ev.target.closest('.menubar .menu-title')) closeAllMenus();
  });
  document.addEventListener('keydown', (ev) => {
    if (ev.key === 'Escape') closeAllMenus();
  });
  window.addEventListener('resize', () => {
    for (const menu of allMenus()) if (menu.classList.contains('open')) positionOpenMenu(menu);
  });
}
