// The center of the workbench: the tab bar, the active tab's content and the output panel.
// Application tabs stay mounted while they exist; Welcome and Settings exist only while active.
import { ApplicationTabContent } from "./ApplicationTabContent";
import { EmptyWorkspace } from "./EmptyWorkspace";
import { OutputPanelRegion } from "./OutputPanelRegion";
import { SettingsView } from "./SettingsView";
import type { ShellController } from "./shell_controller";
import { SETTINGS_TAB, WELCOME_TAB, type ShellState } from "./shell_state";
import { TabBar, type TabHandle } from "./TabBar";
import type { ConnectView } from "./ViewFrame";
import { WelcomeView } from "./WelcomeView";
import "./Center.css";

interface Props {
  state: ShellState;
  controller: ShellController;
  connect: ConnectView;
}

export function Center({ state, controller, connect }: Props) {
  const store = controller.store;
  const tabs: TabHandle[] = [
    ...(state.welcomeTabOpen ? [{ key: WELCOME_TAB, title: "Welcome", close: () => store.closeWelcome() }] : []),
    ...(state.settingsTabOpen ? [{ key: SETTINGS_TAB, title: "Settings", close: () => store.closeSettings() }] : []),
    ...state.tabs.map((tab) => ({ key: tab.key, title: tab.title ?? "", close: () => controller.requestTabClose(tab.key) })),
  ];
  const active = state.activeTabKey;

  return (
    <main className="center">
      <div className="workspace">
        <TabBar
          tabs={tabs}
          activeKey={active}
          onActivate={(key) => store.activateTab(key)}
          onLogError={(text) => controller.output.error("log", text)}
        />
        <div className="workspace__content">
          {active === WELCOME_TAB && state.welcomeTabOpen && (
            <div className="tab-content tab-content--welcome">
              <WelcomeView />
            </div>
          )}
          {active === SETTINGS_TAB && state.settingsTabOpen && (
            <div className="tab-content tab-content--settings">
              <SettingsView
                onClose={() => store.closeSettings()}
                confirm={(applicationId, request) => controller.confirm(applicationId, request)}
              />
            </div>
          )}
          {state.tabs.map((tab) => (
            <ApplicationTabContent key={tab.key} tab={tab} active={tab.key === active} connect={connect} />
          ))}
          {active === null && <EmptyWorkspace />}
        </div>
      </div>
      <OutputPanelRegion open={state.panelVisible} channels={controller.output} onClose={() => store.setPanelVisible(false)} />
    </main>
  );
}
