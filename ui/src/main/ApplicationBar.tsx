// One button per view container of the discovered applications, and the Settings button.
import type { Theme } from "../theme/theme";
import type { CatalogContainer } from "./catalog";
import { ContributionIcon } from "./ContributionIcon";
import { Glyph } from "./Glyph";

interface Props {
  containers: CatalogContainer[];
  highlighted: string | null;
  settingsActive: boolean;
  theme: Theme;
  revision: number;
  onSelect(key: string): void;
  onOpenSettings(): void;
}

export function containerLabel(container: CatalogContainer): string {
  return container.title.trim() || container.applicationName;
}

export function ApplicationBar({ containers, highlighted, settingsActive, theme, revision, onSelect, onOpenSettings }: Props) {
  return (
    <nav className="application-bar" aria-label="Applications">
      <div className="application-bar__containers">
        {containers.map((container) => {
          const selected = container.key === highlighted;
          const label = containerLabel(container);
          return (
            <button
              key={container.key}
              type="button"
              className={`application-bar__button${selected ? " application-bar__button--selected" : ""}`}
              title={label}
              aria-label={label}
              aria-pressed={selected}
              onClick={() => onSelect(container.key)}
            >
              <ContributionIcon
                icon={container.icon}
                size={24}
                applicationId={container.applicationId}
                theme={theme}
                revision={revision}
              />
            </button>
          );
        })}
      </div>
      <button
        type="button"
        className={`application-bar__button${settingsActive ? " application-bar__button--selected" : ""}`}
        title="Settings"
        aria-label="Settings"
        aria-pressed={settingsActive}
        onClick={onOpenSettings}
      >
        <Glyph name="settings-gear" size={24} />
      </button>
    </nav>
  );
}
