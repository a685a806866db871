// The selected left view container: its title, then its views. Two or more views form an
// accordion whose headers collapse and expand them; a collapsed view keeps its frame loaded.
import type { Theme } from "../theme/theme";
import { containerLabel } from "./ApplicationBar";
import { viewKey, type CatalogContainer, type CatalogView } from "./catalog";
import { ContributionIcon } from "./ContributionIcon";
import { ViewFrame, type ConnectView } from "./ViewFrame";
import "./LeftContainer.css";

interface Props {
  container: CatalogContainer;
  collapsedViewKeys: ReadonlySet<string>;
  theme: Theme;
  revision: number;
  connect: ConnectView;
  onSetCollapsed(keys: ReadonlySet<string>): void;
  onExecute(applicationId: string, command: string): void;
}

export function LeftContainer({ container, collapsedViewKeys, theme, revision, connect, onSetCollapsed, onExecute }: Props) {
  const label = containerLabel(container);
  const accordion = container.views.length >= 2;

  // A collapsed view opens and closes all others; an open view closes, leaving all closed.
  const toggle = (key: string) => {
    const keys = new Set(collapsedViewKeys);
    for (const view of container.views) keys.add(viewKey(container, view.id));
    if (collapsedViewKeys.has(key)) keys.delete(key);
    onSetCollapsed(keys);
  };

  const actions = (view: CatalogView) =>
    view.actions.map((action) => (
      <button
        key={action.command}
        type="button"
        className="icon-button"
        title={action.title}
        aria-label={action.title}
        onClick={() => onExecute(container.applicationId, action.command)}
      >
        <ContributionIcon icon={action.icon} size={16} applicationId={container.applicationId} theme={theme} revision={revision} />
      </button>
    ));

  return (
    <aside className="left-container" aria-label={label}>
      {container.title.trim() !== "" && <header className="left-container__header">{container.title.trim()}</header>}
      {container.views.map((view) => {
        const key = viewKey(container, view.id);
        const collapsed = accordion && collapsedViewKeys.has(key);
        const bodyId = `left-container-view-${key}`;
        return (
          <div key={key} className={`left-view${collapsed ? " left-view--collapsed" : ""}`}>
            <div className="left-view__header">
              {accordion ? (
                <button
                  type="button"
                  className="left-view__toggle"
                  aria-expanded={!collapsed}
                  aria-controls={bodyId}
                  onClick={() => toggle(key)}
                >
                  <ContributionIcon icon={collapsed ? "vantrel:chevron-right" : "vantrel:chevron-down"} size={14} />
                  <span className="left-view__title">{view.title}</span>
                </button>
              ) : (
                <span className="left-view__title">{view.title}</span>
              )}
              <span className="left-view__actions">{actions(view)}</span>
            </div>
            <div id={bodyId} className="left-view__body" hidden={collapsed}>
              <ViewFrame
                applicationId={container.applicationId}
                viewId={view.id}
                entry={view.entry}
                title={`${label}: ${view.title}`}
                connect={connect}
              />
            </div>
          </div>
        );
      })}
    </aside>
  );
}
