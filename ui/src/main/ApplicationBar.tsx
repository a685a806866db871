// One button per view container of the discovered applications, and the Settings button. The
// containers that do not fit the bar's height go into the "More applications" menu.
import { useLayoutEffect, useRef, useState, type RefObject } from "react";
import { flushSync } from "react-dom";
import type { Theme } from "../theme/theme";
import { fitSlots, splitContainers } from "./application_bar_fit";
import type { CatalogContainer } from "./catalog";
import { ContributionIcon } from "./ContributionIcon";
import { DropdownMenu } from "./DropdownMenu";
import "./ApplicationBar.css";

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

const buttonClass = (selected: boolean) => `application-bar__button${selected ? " application-bar__button--selected" : ""}`;

// The number of slots of the upper area, measured once the area is laid out and whenever the
// area or the Settings button changes size. The resize observer's first report is that first
// measure: it comes with the page's first layout, before anything is painted, so the start
// forces no layout of its own (in the hidden main window that would hold up the readiness
// report). The new fit is rendered at once, so the frame painted next already shows it.
function useSlotFit(area: RefObject<HTMLElement>, settings: RefObject<HTMLElement>): number {
  const [fit, setFit] = useState(0);
  useLayoutEffect(() => {
    const areaElement = area.current;
    const settingsElement = settings.current;
    if (!areaElement || !settingsElement) return;
    const measure = () =>
      setFit(fitSlots(areaElement.getBoundingClientRect().height, settingsElement.getBoundingClientRect().height));
    if (typeof ResizeObserver === "undefined") {
      measure();
      return;
    }
    const observer = new ResizeObserver(() => flushSync(measure));
    observer.observe(areaElement);
    observer.observe(settingsElement);
    return () => observer.disconnect();
  }, [area, settings]);
  return fit;
}

export function ApplicationBar({ containers, highlighted, settingsActive, theme, revision, onSelect, onOpenSettings }: Props) {
  const area = useRef<HTMLDivElement>(null);
  const settings = useRef<HTMLButtonElement>(null);
  const fit = useSlotFit(area, settings);
  const { buttons, overflow } = splitContainers(containers, fit);
  const overflowSelected = overflow.some((container) => container.key === highlighted);

  return (
    <nav className="application-bar" aria-label="Applications">
      <div ref={area} className="application-bar__containers">
        {buttons.map((container) => {
          const selected = container.key === highlighted;
          const label = containerLabel(container);
          return (
            <button
              key={container.key}
              type="button"
              className={buttonClass(selected)}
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
        {overflow.length > 0 && (
          <DropdownMenu
            label="More applications"
            placement="right"
            trigger={<ContributionIcon icon="vantrel:ellipsis" size={24} />}
            triggerClassName="application-bar__button"
            triggerSelected={overflowSelected}
            items={overflow.map((container) => ({
              id: container.key,
              label: containerLabel(container),
              group: "applications",
              selected: container.key === highlighted,
              action: () => onSelect(container.key),
            }))}
          />
        )}
      </div>
      <button
        ref={settings}
        type="button"
        className={`${buttonClass(settingsActive)} application-bar__settings`}
        title="Settings"
        aria-label="Settings"
        aria-pressed={settingsActive}
        onClick={onOpenSettings}
      >
        <ContributionIcon icon="vantrel:settings-gear" size={24} />
      </button>
    </nav>
  );
}
