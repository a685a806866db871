// One installed application: its icon, name, id and version, and its Uninstall button.
import type { Theme } from "../../theme/theme";
import { ContributionIcon } from "../ContributionIcon";
import type { InstalledApplication } from "./settings_types";

const THEMES: readonly Theme[] = ["dark", "light"];

// Drawn for both themes; the style sheet shows the one of the current theme, so a theme change
// needs no new render.
function ThemedIcon({ application }: { application: InstalledApplication }) {
  return (
    <span className="application-card__icon">
      {THEMES.map((theme) => (
        <span key={theme} className={`themed-icon themed-icon--${theme}`}>
          <ContributionIcon icon={application.icon} size={24} applicationId={application.id} theme={theme} revision={0} />
        </span>
      ))}
    </span>
  );
}

interface Props {
  application: InstalledApplication;
  busy: boolean;
  onUninstall(): void;
}

export function ApplicationCard({ application, busy, onUninstall }: Props) {
  const { id, name, version } = application;
  return (
    <li className="application-card">
      <ThemedIcon application={application} />
      <span className="application-card__text">
        <span className="application-card__name">{name}</span>
        <span className="application-card__meta">{version ? `${id} · ${version}` : id}</span>
      </span>
      <button type="button" className="settings-button" aria-label={`Uninstall ${name}`} disabled={busy} onClick={onUninstall}>
        Uninstall
      </button>
    </li>
  );
}
