// The main window's shell: title bar, workbench (application bar, left container region and
// center) and status bar, with the confirmation dialog over them while one is queued.
import { useCallback, useEffect, useState } from "react";
import type { ViewTheme } from "../application/host_types";
import { useShellTheme, useWindowFocus } from "../theme/use_theme";
import { ApplicationBar } from "./ApplicationBar";
import { Center } from "./Center";
import { ConfirmationDialog } from "./ConfirmationDialog";
import { HelpMenu } from "./HelpMenu";
import { createHost as defaultCreateHost, type HostFactory } from "./host_factory";
import { LeftContainer } from "./LeftContainer";
import { LeftContainerRegion } from "./LeftContainerRegion";
import { useMainReady } from "./main_ready";
import { ProductMark } from "./ProductMark";
import { SearchField } from "./SearchField";
import { ShellController } from "./shell_controller";
import { SETTINGS_TAB, type ShellState } from "./shell_state";
import { StatusBar } from "./StatusBar";
import { TitleBar } from "./TitleBar";
import { useShellState } from "./use_shell_state";
import { useViewThemePush } from "./view_theme_push";
import "./MainShell.css";

// The selected left container, else the center container that shows the active tab's view.
function highlightedContainer(state: ShellState): string | null {
  if (state.selectedContainer !== null) return state.selectedContainer;
  const tab = state.tabs.find((candidate) => candidate.key === state.activeTabKey);
  if (!tab) return null;
  const container = state.catalog.viewContainers.find(
    (candidate) =>
      candidate.location === "center" &&
      candidate.applicationId === tab.applicationId &&
      candidate.views.some((view) => view.id === tab.viewId),
  );
  return container?.key ?? null;
}

export function MainShell({ createHost = defaultCreateHost }: { createHost?: HostFactory }) {
  const [controller] = useState(() => new ShellController(createHost));
  const state = useShellState(controller.store);
  const { theme, toggleTheme } = useShellTheme();
  const focused = useWindowFocus();
  const setViewTheme = useCallback((viewTheme: ViewTheme) => controller.setTheme(viewTheme), [controller]);

  useEffect(() => {
    controller.start();
    return () => controller.dispose();
  }, [controller]);
  // Views follow the shell's colours, which differ for an unfocused window in the dark theme.
  useViewThemePush(setViewTheme, theme, focused);
  useMainReady();

  const store = controller.store;
  const reopenWelcome = useCallback(() => controller.store.reopenWelcome(), [controller]);
  const runHelpCommand = useCallback(
    (applicationId: string, command: string) => controller.runHelpCommand(applicationId, command),
    [controller],
  );
  const connect = controller.connectView.bind(controller);
  const left = state.catalog.viewContainers.find(
    (container) => container.key === state.selectedContainer && container.location === "left",
  );

  return (
    <div className="shell">
      <TitleBar>
        <span className="app-bar__brand">
          <ProductMark size={20} label="Vantrel" />
        </span>
        <HelpMenu helpItems={state.helpItems} reopenWelcome={reopenWelcome} runCommand={runHelpCommand} />
        <SearchField />
      </TitleBar>
      <div className="shell__workbench">
        <ApplicationBar
          containers={state.catalog.viewContainers}
          highlighted={highlightedContainer(state)}
          settingsActive={state.activeTabKey === SETTINGS_TAB}
          theme={theme}
          revision={state.revision}
          onSelect={(key) => void controller.selectContainer(key)}
          onOpenSettings={() => store.openSettings()}
        />
        <LeftContainerRegion open={left !== undefined}>
          {left && (
            <LeftContainer
              container={left}
              collapsedViewKeys={state.collapsedViewKeys}
              theme={theme}
              revision={state.revision}
              connect={connect}
              onSetCollapsed={(keys) => store.setCollapsedViewKeys(keys)}
              onExecute={(applicationId, command) => controller.executeCommand(applicationId, command)}
            />
          )}
        </LeftContainerRegion>
        <Center state={state} controller={controller} connect={connect} />
      </div>
      <StatusBar
        status={state.status}
        issues={state.diagnostics.length}
        panelVisible={state.panelVisible}
        theme={theme}
        onTogglePanel={() => controller.togglePanel()}
        onToggleTheme={toggleTheme}
      />
      {state.confirmQueue.length > 0 && (
        <ConfirmationDialog
          key={state.confirmQueue[0].id}
          entry={state.confirmQueue[0]}
          onAnswer={(id, answer) => controller.answerConfirmation(id, answer)}
        />
      )}
    </div>
  );
}
