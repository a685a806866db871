// Where a drop-down menu opens: beside or below its trigger, kept inside the window with a
// 4 px margin. The menu is 280 px wide unless the window is narrower.
export type MenuPlacement = "below" | "right";

export interface TriggerRect {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export interface MenuPosition {
  left: number;
  top: number;
  width: number;
  maxHeight: number;
}

export const MENU_WIDTH = 280;
const MARGIN = 4;
const MAX_HEIGHT = 400;
// The height that one item and the list's padding take, to keep a "right" menu on screen.
const ITEM_HEIGHT = 32;
const LIST_PADDING = 12;

export function menuPosition(
  placement: MenuPlacement,
  trigger: TriggerRect,
  windowWidth: number,
  windowHeight: number,
  itemCount: number,
): MenuPosition {
  const width = Math.min(MENU_WIDTH, windowWidth - 2 * MARGIN);
  if (placement === "right") {
    const expectedHeight = Math.min(MAX_HEIGHT, ITEM_HEIGHT * itemCount + LIST_PADDING);
    return {
      left: Math.max(MARGIN, Math.min(trigger.right + MARGIN, windowWidth - MENU_WIDTH - MARGIN)),
      top: Math.max(MARGIN, Math.min(trigger.top, windowHeight - expectedHeight - 8)),
      width,
      maxHeight: Math.max(40, Math.min(MAX_HEIGHT, windowHeight - 16)),
    };
  }
  return {
    left: Math.max(MARGIN, Math.min(trigger.left, windowWidth - MENU_WIDTH - MARGIN)),
    top: trigger.bottom + MARGIN,
    width,
    maxHeight: Math.max(40, windowHeight - trigger.bottom - 12),
  };
}
