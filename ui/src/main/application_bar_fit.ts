// How many view containers the application bar shows as buttons: its upper area holds `fit`
// slots as high as the Settings button; when the containers do not fit, the last slot holds the
// "More applications" menu with the rest.

export const SLOT_HEIGHT = 48;

export function fitSlots(areaHeight: number, settingsHeight: number): number {
  return Math.max(0, Math.floor(areaHeight / (settingsHeight > 0 ? settingsHeight : SLOT_HEIGHT)));
}

export interface BarSplit<T> {
  buttons: T[];
  overflow: T[];
}

export function splitContainers<T>(containers: readonly T[], fit: number): BarSplit<T> {
  if (containers.length <= fit) return { buttons: [...containers], overflow: [] };
  const shown = Math.max(0, fit - 1);
  return { buttons: containers.slice(0, shown), overflow: containers.slice(shown) };
}
