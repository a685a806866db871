// The output panel's height: kept between 100 and 480 px, and below 65 % of the window.
export const PANEL_DEFAULT_HEIGHT = 166;
export const PANEL_MIN_HEIGHT = 100;
export const PANEL_MAX_HEIGHT = 480;
const KEY_STEP = 10;

export function clampPanelHeight(height: number, windowHeight: number): number {
  return Math.min(PANEL_MAX_HEIGHT, Math.floor(windowHeight * 0.65), Math.max(PANEL_MIN_HEIGHT, height));
}

// The height that a key on the resize handle sets, or null for keys the handle leaves alone.
// Home sets the minimum as it is, even in a window too low for it.
export function panelHeightForKey(key: string, height: number, windowHeight: number): number | null {
  switch (key) {
    case "ArrowUp":
      return clampPanelHeight(height + KEY_STEP, windowHeight);
    case "ArrowDown":
      return clampPanelHeight(height - KEY_STEP, windowHeight);
    case "Home":
      return PANEL_MIN_HEIGHT;
    case "End":
      return clampPanelHeight(PANEL_MAX_HEIGHT, windowHeight);
    default:
      return null;
  }
}
