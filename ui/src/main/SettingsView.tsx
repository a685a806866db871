// The Settings tab's content.
export function SettingsView() {
  return <div className="settings-view" aria-label="Settings" />;
}
