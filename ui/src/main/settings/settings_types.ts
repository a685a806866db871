// What the Settings view reads and writes: the settings store's view and the installed
// application packages as the package manager lists them.
import type { ContributionIcon } from "../../application/host_types";

export interface StoredSettings {
  autostart: boolean;
  minimized: boolean;
  // Unix seconds; absent or 0 before the first save.
  lastSaved?: number | null;
  applicationVersion: string;
}

export interface SettingsSwitchValues {
  autostart: boolean;
  minimized: boolean;
}

export interface InstalledApplication {
  folder: string;
  id: string;
  name: string;
  // Empty when the package declares none.
  version: string;
  icon: ContributionIcon;
}
