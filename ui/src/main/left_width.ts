// The width of the left container region: kept between 220 and 520 CSS pixels. In a narrow
// window (760 px or less) the style sheet shows it at no more than 45 % of the window's width.

export const LEFT_WIDTH_DEFAULT = 400;
export const LEFT_WIDTH_MIN = 220;
export const LEFT_WIDTH_MAX = 520;
const KEY_STEP = 10;

export function clampLeftWidth(width: number): number {
  return Math.min(LEFT_WIDTH_MAX, Math.max(LEFT_WIDTH_MIN, width));
}

// The width after a key on the resize handle; undefined for keys the handle does not use.
export function leftWidthAfterKey(key: string, width: number): number | undefined {
  switch (key) {
    case "ArrowLeft":
      return clampLeftWidth(width - KEY_STEP);
    case "ArrowRight":
      return clampLeftWidth(width + KEY_STEP);
    case "Home":
      return LEFT_WIDTH_MIN;
    case "End":
      return LEFT_WIDTH_MAX;
    default:
      return undefined;
  }
}
