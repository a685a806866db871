// The context menu of the tab bar: one native pop-up menu with four items, made on its first
// use and kept for every later one. Each item closes a set of tabs, taken from the shown order
// at the time of the use; an item whose set is empty is disabled.
import {
  createPopupMenu,
  popupMenu,
  releasePopupMenu,
  setPopupMenuItemEnabled,
  type PopupMenuItem,
} from "../vantrel";

export type TabMenuItemId = "closeTab" | "closeTabsToTheRight" | "closeOtherTabs" | "closeAllTabs";

export const TAB_MENU_ITEMS: readonly (PopupMenuItem & { id: TabMenuItemId })[] = [
  { id: "closeTab", text: "Close Tab" },
  { id: "closeTabsToTheRight", text: "Close Tabs to the Right" },
  { id: "closeOtherTabs", text: "Close Other Tabs" },
  { id: "closeAllTabs", text: "Close All Tabs" },
];

export type TabMenuSets = Record<TabMenuItemId, string[]>;

export function tabMenuSets(shown: readonly string[], key: string): TabMenuSets {
  const at = shown.indexOf(key);
  return {
    closeTab: at < 0 ? [] : [key],
    closeTabsToTheRight: at < 0 ? [] : shown.slice(at + 1),
    closeOtherTabs: shown.filter((other) => other !== key),
    closeAllTabs: [...shown],
  };
}

const isItemId = (id: string): id is TabMenuItemId => TAB_MENU_ITEMS.some((item) => item.id === id);

export interface TabMenuUse {
  key: string;
  x: number;
  y: number;
  // The tab bar's shown order as it is now.
  shown(): readonly string[];
  // Closes the chosen item's tabs, in the order given.
  close(keys: string[]): void;
}

export class TabMenu {
  private menu: Promise<number> | undefined;
  private uses = 0;
  private released = false;

  constructor(private readonly logError: (text: string) => void) {}

  // Pops the menu up for a tab. A use that another use overtakes, or whose tab has gone,
  // ends without showing the menu.
  async open({ key, x, y, shown, close }: TabMenuUse): Promise<void> {
    if (this.released) return;
    const use = ++this.uses;
    const current = () => use === this.uses && !this.released && shown().includes(key);
    try {
      const menuId = await this.created();
      if (!current()) return;
      const sets = tabMenuSets(shown(), key);
      await Promise.all(TAB_MENU_ITEMS.map((item) => setPopupMenuItemEnabled(menuId, item.id, sets[item.id].length > 0)));
      if (!current()) return;
      const chosen = await popupMenu(menuId, x, y);
      if (chosen !== null && isItemId(chosen)) close([...sets[chosen]].reverse());
    } catch (error) {
      this.logError(`Could not open tab menu: ${String(error)}`);
    }
  }

  // Releases the native menu (once it exists); later uses do nothing.
  release(): void {
    this.released = true;
    const menu = this.menu;
    this.menu = undefined;
    // A menu that could not be made was reported by the use that tried.
    void menu?.then(
      (menuId) => releasePopupMenu(menuId).catch((error: unknown) => this.logError(`Could not release tab menu: ${String(error)}`)),
      () => {},
    );
  }

  private created(): Promise<number> {
    if (!this.menu) {
      const made = createPopupMenu(TAB_MENU_ITEMS.map((item) => ({ ...item })));
      this.menu = made;
      // The next use tries again.
      made.catch(() => {
        if (this.menu === made) this.menu = undefined;
      });
    }
    return this.menu;
  }
}
