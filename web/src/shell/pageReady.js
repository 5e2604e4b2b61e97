// The native window stays hidden until the page can be used, so the operator never looks at a half-built
// page; the page says when that is. In a browser (no native window) there is nobody to tell.

/** Tells the native window, when this page is inside one, that the page is ready to be shown. */
export function announcePageReady(win = globalThis) {
  const ready = win.orvexPageReady;
  if (typeof ready !== 'function') return;
  try {
    Promise.resolve(ready()).catch(() => {});
  } catch {
    // The window shows itself at the page's first paint anyway.
  }
}
