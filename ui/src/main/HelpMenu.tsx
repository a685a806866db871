// The title bar's Help menu.
import { useMemo } from "react";
import type { HelpItem } from "../application/host_types";
import { DropdownMenu } from "./DropdownMenu";
import { helpMenuItems, type HelpActions } from "./help_menu_items";
import "./HelpMenu.css";

interface Props extends HelpActions {
  helpItems: ReadonlyMap<string, readonly HelpItem[]>;
}

export function HelpMenu({ helpItems, reopenWelcome, runCommand }: Props) {
  const items = useMemo(
    () => helpMenuItems(helpItems, { reopenWelcome, runCommand }),
    [helpItems, reopenWelcome, runCommand],
  );
  return <DropdownMenu label="Help" items={items} triggerClassName="app-bar__menu" />;
}
