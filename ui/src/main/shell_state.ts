// The main shell's state and the rules that change it. One store holds it for the life of the
// page; every change replaces the state object, so readers compare it by identity.
import type {
  ApplicationManifest,
  ApplicationTabRequest,
  ConfirmRequest,
  HelpItem,
  PackageDiagnostic,
} from "../application/host_types";
import { buildCatalog, viewKey, type ApplicationCatalog } from "./catalog";

export const WELCOME_TAB = "welcome";
export const SETTINGS_TAB = "settings";

export const STATUS_LOADING = "Loading applications…";
export const STATUS_READY = "Ready";
export const STATUS_READY_WITH_ISSUES = "Ready with package issues";
export const STATUS_DISCOVERY_FAILED = "Application discovery failed";

export interface ApplicationTab extends ApplicationTabRequest {
  applicationId: string;
  key: string;
}

export interface QueuedConfirmation {
  applicationId: string;
  id: string;
  request: ConfirmRequest;
}

export interface ShellState {
  applications: ApplicationManifest[];
  // Derived from applications whenever that list changes.
  catalog: ApplicationCatalog;
  revision: number;
  diagnostics: PackageDiagnostic[];
  status: string;
  selectedContainer: string | null;
  collapsedViewKeys: ReadonlySet<string>;
  panelVisible: boolean;
  welcomeTabOpen: boolean;
  settingsTabOpen: boolean;
  helpItems: ReadonlyMap<string, HelpItem[]>;
  tabs: ApplicationTab[];
  activeTabKey: string | null;
  confirmQueue: QueuedConfirmation[];
}

export const tabKey = (applicationId: string, tabId: string) => `${applicationId}:${tabId}`;

export function initialShellState(): ShellState {
  return {
    applications: [],
    catalog: buildCatalog([]),
    revision: 0,
    diagnostics: [],
    status: STATUS_LOADING,
    selectedContainer: null,
    collapsedViewKeys: new Set(),
    panelVisible: false,
    welcomeTabOpen: true,
    settingsTabOpen: false,
    helpItems: new Map(),
    tabs: [],
    activeTabKey: WELCOME_TAB,
    confirmQueue: [],
  };
}

// Every view of a left container but its first starts collapsed.
function initiallyCollapsed(catalog: ApplicationCatalog): Set<string> {
  return new Set(
    catalog.viewContainers
      .filter((container) => container.location === "left")
      .flatMap((container) => container.views.slice(1).map((view) => viewKey(container, view.id))),
  );
}

// The tab that takes over from a built-in tab that closes while active.
function afterBuiltInTab(state: ShellState, other: string, otherOpen: boolean): string | null {
  if (state.tabs.length > 0) return state.tabs[0].key;
  return otherOpen ? other : null;
}

export class ShellStore {
  private state = initialShellState();
  private readonly listeners = new Set<() => void>();

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  getSnapshot = (): ShellState => this.state;

  private update(change: Partial<ShellState>): void {
    const next = { ...this.state, ...change };
    if (change.applications && change.applications !== this.state.applications) {
      next.catalog = buildCatalog(change.applications);
    }
    this.state = next;
    for (const listener of this.listeners) listener();
  }

  discovered(applications: ApplicationManifest[], diagnostics: PackageDiagnostic[]): void {
    this.update({
      applications,
      collapsedViewKeys: initiallyCollapsed(buildCatalog(applications)),
      diagnostics,
      status: diagnostics.length === 0 ? STATUS_READY : STATUS_READY_WITH_ISSUES,
    });
  }

  setStatus(status: string): void {
    this.update({ status });
  }

  raiseRevision(): void {
    this.update({ revision: this.state.revision + 1 });
  }

  selectContainer(key: string | null): void {
    this.update({ selectedContainer: key });
  }

  setCollapsedViewKeys(keys: ReadonlySet<string>): void {
    this.update({ collapsedViewKeys: keys });
  }

  setPanelVisible(panelVisible: boolean): void {
    this.update({ panelVisible });
  }

  setHelpItems(applicationId: string, items: HelpItem[]): void {
    const helpItems = new Map(this.state.helpItems);
    if (items.length === 0) helpItems.delete(applicationId);
    else helpItems.set(applicationId, items);
    this.update({ helpItems });
  }

  openTab(applicationId: string, request: ApplicationTabRequest): void {
    const key = tabKey(applicationId, request.id);
    const tab: ApplicationTab = { ...request, applicationId, key };
    const at = this.state.tabs.findIndex((existing) => existing.key === key);
    const tabs = at < 0 ? [...this.state.tabs, tab] : this.state.tabs.map((existing, i) => (i === at ? tab : existing));
    this.update({ tabs, activeTabKey: key });
  }

  closeTab(key: string): void {
    const { tabs, activeTabKey, welcomeTabOpen, settingsTabOpen } = this.state;
    const at = tabs.findIndex((tab) => tab.key === key);
    if (at < 0) return;
    const remaining = tabs.filter((_, i) => i !== at);
    let active = activeTabKey;
    if (activeTabKey === key) {
      if (at > 0) active = tabs[at - 1].key;
      else if (welcomeTabOpen) active = WELCOME_TAB;
      else if (settingsTabOpen) active = SETTINGS_TAB;
      else active = tabs[at + 1]?.key ?? null;
    }
    this.update({ tabs: remaining, activeTabKey: active });
  }

  activateTab(key: string): void {
    this.update({ activeTabKey: key });
  }

  closeWelcome(): void {
    const active = this.state.activeTabKey === WELCOME_TAB;
    this.update({
      welcomeTabOpen: false,
      activeTabKey: active ? afterBuiltInTab(this.state, SETTINGS_TAB, this.state.settingsTabOpen) : this.state.activeTabKey,
    });
  }

  reopenWelcome(): void {
    this.update({ welcomeTabOpen: true, activeTabKey: WELCOME_TAB });
  }

  openSettings(): void {
    this.update({ settingsTabOpen: true, activeTabKey: SETTINGS_TAB });
  }

  closeSettings(): void {
    const active = this.state.activeTabKey === SETTINGS_TAB;
    this.update({
      settingsTabOpen: false,
      activeTabKey: active ? afterBuiltInTab(this.state, WELCOME_TAB, this.state.welcomeTabOpen) : this.state.activeTabKey,
    });
  }

  // The application leaves the list, and with it its containers; a selection of one of them ends.
  removeApplication(applicationId: string): void {
    const selected = this.state.selectedContainer;
    this.update({
      applications: this.state.applications.filter((application) => application.id !== applicationId),
      selectedContainer: selected?.startsWith(`${applicationId}:`) ? null : selected,
    });
  }

  enqueueConfirmation(entry: QueuedConfirmation): void {
    this.update({ confirmQueue: [...this.state.confirmQueue, entry] });
  }

  dropConfirmation(id: string): void {
    this.update({ confirmQueue: this.state.confirmQueue.filter((entry) => entry.id !== id) });
  }

  setContainerTitle(applicationId: string, containerId: string, title: string): void {
    this.retitle(applicationId, (contributes) => ({
      ...contributes,
      viewContainers: contributes.viewContainers.map((c) => (c.id === containerId ? { ...c, title } : c)),
    }));
  }

  setViewTitle(applicationId: string, viewId: string, title: string): void {
    this.retitle(applicationId, (contributes) => ({
      ...contributes,
      views: contributes.views.map((view) => (view.id === viewId ? { ...view, title } : view)),
    }));
  }

  private retitle(
    applicationId: string,
    change: (contributes: ApplicationManifest["contributes"]) => ApplicationManifest["contributes"],
  ): void {
    this.update({
      applications: this.state.applications.map((application) =>
        application.id === applicationId ? { ...application, contributes: change(application.contributes) } : application,
      ),
    });
  }
}
