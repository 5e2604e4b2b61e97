// Change notices between the parts of the page that show or use settings and antennas, so a view
// that depends on a value can redraw without the editor knowing about it.
//
// Topics and their detail:
//   "setting"   a setting's key after its value changed, or null after many changed at once
//   "display"   null after display states or the profile changed
//   "reset"     null after the workspace was reset (results, outlook and solar record dropped)
//   "antennas"  null after the antenna library changed
//   "scope"     the analysis antenna name ('' for all) after the scope changed (results dropped)
//   "dx-setup"  null after the DX antenna setups or the selected one changed
//   "results"   null after the results were replaced or dropped and their views redrawn

const listeners = new Map();

/** Registers fn(detail) for a topic; returns a function that removes it again. */
export function onChange(topic, fn) {
  if (!listeners.has(topic)) listeners.set(topic, []);
  listeners.get(topic).push(fn);
  return () => {
    const list = listeners.get(topic);
    const at = list.indexOf(fn);
    if (at >= 0) list.splice(at, 1);
  };
}

/** Tells every listener of a topic, in the order they registered; one failing listener does not stop the rest. */
export function emitChange(topic, detail = null) {
  for (const fn of [...(listeners.get(topic) ?? [])]) {
    try {
      fn(detail);
    } catch (err) {
      console.error(`Change listener for "${topic}" failed:`, err);
    }
  }
}
