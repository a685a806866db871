// The shell's state as the main window draws it. Changes render at React's default priority:
// the changes that arrive together make one render, where a store hook would draw each on its
// own. Applications open tabs one message at a time, and at start-up twenty of them may open
// fifty tabs between them; each render draws every tab. A change made by the user's own input
// (a click, a key) still renders at once.
import { useEffect, useState } from "react";
import type { ShellState, ShellStore } from "./shell_state";

export function useShellState(store: ShellStore): ShellState {
  const [state, setState] = useState(store.getSnapshot);
  useEffect(() => {
    // What changed between the first render and the subscription.
    setState(store.getSnapshot());
    return store.subscribe(() => setState(store.getSnapshot()));
  }, [store]);
  return state;
}
