// The order of the tab bar. The user's order holds the keys in the order the user left them;
// the bar shows those that still exist, then the tabs it has not placed yet, as they come.

export function shownTabOrder(order: readonly string[], keys: readonly string[]): string[] {
  const present = new Set(keys);
  const kept = order.filter((key) => present.has(key));
  const placed = new Set(kept);
  return [...kept, ...keys.filter((key) => !placed.has(key))];
}

export function sameOrder(a: readonly string[], b: readonly string[]): boolean {
  return a.length === b.length && a.every((key, i) => key === b[i]);
}

// Where a drop would move the dragged tab: before the tab under the pointer, or after it when
// the pointer is right of its middle. Null when the drop would change nothing.
export function dragCandidate(shown: readonly string[], dragged: string, target: string, after: boolean): string[] | null {
  if (target === dragged || !shown.includes(dragged)) return null;
  const candidate = shown.filter((key) => key !== dragged);
  const at = candidate.indexOf(target);
  if (at < 0) return null;
  candidate.splice(after ? at + 1 : at, 0, dragged);
  return sameOrder(candidate, shown) ? null : candidate;
}

const EDGE = 40;
const SCROLL_STEP = 20;

// How far a drag over the bar scrolls it: towards the edge that the pointer is close to.
export function edgeScrollDelta(pointerX: number, left: number, right: number): number {
  if (pointerX - left < EDGE) return -SCROLL_STEP;
  if (right - pointerX < EDGE) return SCROLL_STEP;
  return 0;
}
