// The application's version and the time of the last save.
import type { StoredSettings } from "./settings_types";

// Unix seconds as the local date and time; absent or 0 means never saved.
export function lastSavedText(lastSaved: number | null | undefined): string {
  return lastSaved ? new Date(lastSaved * 1000).toLocaleString() : "Not available";
}

function InformationRow({ title, description, value }: { title: string; description: string; value: string }) {
  return (
    <div className="settings-row">
      <span className="settings-row__text">
        <span className="settings-row__title">{title}</span>
        <span className="settings-row__description">{description}</span>
      </span>
      <span className="settings-row__value">{value}</span>
    </div>
  );
}

export function SettingsInformation({ settings }: { settings: StoredSettings | null }) {
  return (
    <div className="settings-group">
      <InformationRow title="Version" description="Vantrel" value={settings ? settings.applicationVersion : "—"} />
      <InformationRow title="Last saved" description="Most recent settings update" value={lastSavedText(settings?.lastSaved)} />
    </div>
  );
}
