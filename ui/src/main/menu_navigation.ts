// Which item of an open drop-down menu a key moves the focus to. Disabled items are skipped;
// the arrows wrap around. Every function answers an index, or -1 when no item qualifies.
export interface NavigableItem {
  label: string;
  enabled?: boolean;
}

const usable = (item: NavigableItem) => item.enabled !== false;

// The next usable item after `from` in the direction `step` (1 or -1), wrapping around.
// From -1 (no focused item) ArrowDown reaches the first item and ArrowUp the last.
export function stepFocus(items: readonly NavigableItem[], from: number, step: 1 | -1): number {
  const count = items.length;
  let index = from < 0 && step < 0 ? count : from;
  for (let tried = 0; tried < count; tried++) {
    index = (index + step + count) % count;
    if (usable(items[index])) return index;
  }
  return -1;
}

export function firstFocus(items: readonly NavigableItem[]): number {
  return items.findIndex(usable);
}

export function lastFocus(items: readonly NavigableItem[]): number {
  for (let index = items.length - 1; index >= 0; index--) if (usable(items[index])) return index;
  return -1;
}

// Type-ahead: the first usable item whose text begins with `character` (ignoring case),
// searching from the item after `from` and wrapping around to `from` itself.
export function typeAheadFocus(items: readonly NavigableItem[], from: number, character: string): number {
  const wanted = character.toLocaleLowerCase();
  const count = items.length;
  for (let offset = 1; offset <= count; offset++) {
    const index = (from + offset + count) % count;
    const item = items[index];
    if (usable(item) && item.label.toLocaleLowerCase().startsWith(wanted)) return index;
  }
  return -1;
}

// Whether a key press is a single printable character typed without Ctrl, Alt or Meta.
export function isTypeAhead(event: { key: string; ctrlKey: boolean; altKey: boolean; metaKey: boolean }): boolean {
  return [...event.key].length === 1 && !event.ctrlKey && !event.altKey && !event.metaKey;
}
