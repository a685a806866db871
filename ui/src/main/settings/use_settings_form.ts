// The settings part of the Settings view: loads the stored settings, keeps the switches as
// edited, and saves them. Replies that arrive after the view has gone away are dropped.
import { useCallback, useEffect, useRef, useState } from "react";
import { failureText } from "../../application/worker/log_text";
import { invoke } from "../../vantrel";
import type { SettingsSwitchValues, StoredSettings } from "./settings_types";

export interface SettingsForm {
  settings: StoredSettings | null;
  edited: SettingsSwitchValues;
  error: string;
  saving: boolean;
  toggle(name: keyof SettingsSwitchValues, on: boolean): void;
  // Resolves true when the settings were stored.
  save(): Promise<boolean>;
}

const switchValues = (settings: StoredSettings): SettingsSwitchValues => ({
  autostart: settings.autostart,
  minimized: settings.minimized,
});

export function useSettingsForm(): SettingsForm {
  const [settings, setSettings] = useState<StoredSettings | null>(null);
  const [edited, setEdited] = useState<SettingsSwitchValues>({ autostart: false, minimized: false });
  const [error, setError] = useState("");
  const [saving, setSaving] = useState(false);
  const alive = useRef(true);

  const adopt = (stored: StoredSettings) => {
    setSettings(stored);
    setEdited(switchValues(stored));
  };

  useEffect(() => {
    alive.current = true;
    void (async () => {
      try {
        const stored = await invoke<StoredSettings>("settings_get");
        if (alive.current) adopt(stored);
      } catch (failure) {
        if (alive.current) setError(failureText(failure));
      }
    })();
    return () => {
      alive.current = false;
    };
  }, []);

  const toggle = useCallback((name: keyof SettingsSwitchValues, on: boolean) => {
    setEdited((current) => ({ ...current, [name]: on }));
  }, []);

  const save = async (): Promise<boolean> => {
    setSaving(true);
    setError("");
    try {
      const stored = await invoke<StoredSettings>("settings_save", { request: edited });
      if (alive.current) adopt(stored);
      return alive.current;
    } catch (failure) {
      if (alive.current) setError(failureText(failure));
      return false;
    } finally {
      if (alive.current) setSaving(false);
    }
  };

  return { settings, edited, error, saving, toggle, save };
}
