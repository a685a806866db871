// The Help menu's items: Welcome first, then the items that applications contribute, sorted by
// their order, then group, then id. Groups differ between the two kinds, so the menu separates
// Welcome from the applications' items, and the applications' groups from each other.
import type { HelpItem } from "../application/host_types";
import type { DropdownMenuItem } from "./DropdownMenu";

export const WELCOME_ITEM_ID = "vantrel.welcome";

export interface HelpActions {
  reopenWelcome(): void;
  runCommand(applicationId: string, command: string): void;
}

interface Ordered {
  order: number;
  item: DropdownMenuItem;
}

export function helpMenuItems(helpItems: ReadonlyMap<string, readonly HelpItem[]>, actions: HelpActions): DropdownMenuItem[] {
  const contributed: Ordered[] = [];
  for (const [applicationId, items] of helpItems) {
    for (const help of items) {
      contributed.push({
        order: help.order,
        item: {
          id: `${applicationId}:${help.id}`,
          label: help.label,
          group: `application:${help.group}`,
          enabled: help.enabled,
          action: () => actions.runCommand(applicationId, help.command),
        },
      });
    }
  }
  contributed.sort(
    (a, b) => a.order - b.order || a.item.group.localeCompare(b.item.group) || a.item.id.localeCompare(b.item.id),
  );
  const welcome: DropdownMenuItem = { id: WELCOME_ITEM_ID, label: "Welcome", group: "vantrel", action: actions.reopenWelcome };
  return [welcome, ...contributed.map(({ item }) => item)];
}
