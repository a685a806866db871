// The Settings tab's content: the start-up switches, the version and last save, and the
// installed applications. It exists only while its tab is the active one, so each activation
// loads afresh and unsaved switch changes are discarded.
import "./settings/settings.css";

import { ApplicationsSection } from "./settings/ApplicationsSection";
import { SettingsInformation } from "./settings/SettingsInformation";
import { SettingsSwitches } from "./settings/SettingsSwitches";
import { useInstalledApplications, type Confirm } from "./settings/use_installed_applications";
import { useSettingsForm } from "./settings/use_settings_form";

interface Props {
  // Closes the Settings tab.
  onClose(): void;
  confirm: Confirm;
}

export function SettingsView({ onClose, confirm }: Props) {
  const form = useSettingsForm();
  const installed = useInstalledApplications(confirm);

  const save = async () => {
    if (await form.save()) onClose();
  };

  return (
    <div className="settings-view" aria-label="Settings">
      <div className="settings-view__content">
        {form.error && (
          <div className="settings-alert" role="alert">
            {form.error}
          </div>
        )}
        <SettingsSwitches values={form.edited} disabled={form.saving} onChange={form.toggle} />
        <SettingsInformation settings={form.settings} />
        <ApplicationsSection installed={installed} />
        <footer className="settings-view__footer">
          <button type="button" className="settings-button" onClick={onClose}>
            Cancel
          </button>
          <button
            type="button"
            className="settings-button settings-button--primary"
            disabled={form.saving}
            onClick={() => void save()}
          >
            {form.saving ? "Saving…" : "Save"}
          </button>
        </footer>
      </div>
    </div>
  );
}
