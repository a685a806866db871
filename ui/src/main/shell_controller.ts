// The flows of the main shell: the application host and its callbacks, discovery, container
// selection, tab closing, confirmations and the removal hand-shake with the package manager.
import type {
  ApplicationDiscovery,
  ApplicationHostApi,
  ApplicationTabRequest,
  ConfirmRequest,
  HelpItem,
  HostEvents,
  ViewTheme,
} from "../application/host_types";
import { insideShell, invoke, listen, type Unlisten } from "../vantrel";
import { findApplication, findViewContainer } from "./catalog";
import type { HostFactory } from "./host_factory";
import { OutputChannelStore } from "./output_channels";
import { ShellStore, STATUS_DISCOVERY_FAILED, tabKey } from "./shell_state";

interface StoppingEvent {
  applicationId: string;
  requestId: string;
}

export class ShellController {
  readonly store = new ShellStore();
  readonly output = new OutputChannelStore();
  private host: ApplicationHostApi | undefined;
  private readonly pendingAnswers = new Map<string, (answer: boolean) => void>();
  private readonly unlisteners: Unlisten[] = [];
  // Each start begins a new run; work begun in an earlier run is dropped when it completes.
  private run = 0;
  private running = false;

  constructor(private readonly createHost: HostFactory) {}

  get applicationHost(): ApplicationHostApi | undefined {
    return this.host;
  }

  start(): void {
    this.run += 1;
    this.running = true;
    const host = this.createHost(this.hostEvents());
    this.host = host;
    host.start();
    if (insideShell()) {
      this.follow<StoppingEvent>("application-manager://stopping", (payload) => void this.stopApplication(payload));
      this.follow("application-manager://changed", () => this.packagesChanged());
    }
    void this.discover();
  }

  dispose(): void {
    this.running = false;
    for (const unlisten of this.unlisteners.splice(0)) unlisten();
    for (const answer of this.pendingAnswers.values()) answer(false);
    this.pendingAnswers.clear();
    this.host?.dispose();
  }

  setTheme(theme: ViewTheme): void {
    this.host?.setTheme(theme);
  }

  // Whether the run that began as `run` is still the current one.
  private current(run: number): boolean {
    return this.running && run === this.run;
  }

  private follow<T>(event: string, handler: (payload: T) => void): void {
    const run = this.run;
    listen<T>(event, ({ payload }) => {
      if (this.current(run)) handler(payload);
    }).then(
      (unlisten) => {
        if (!this.current(run)) unlisten();
        else this.unlisteners.push(unlisten);
      },
      (error: unknown) => console.error(`Could not listen for ${event}`, error),
    );
  }

  private hostEvents(): HostEvents {
    return {
      onOpenTab: (applicationId: string, tab: ApplicationTabRequest) => this.store.openTab(applicationId, tab),
      onCloseTab: (applicationId: string, tabId: string) => this.store.closeTab(tabKey(applicationId, tabId)),
      onSetHelpItems: (applicationId: string, items: HelpItem[]) => this.store.setHelpItems(applicationId, items),
      onConfirmDialog: (applicationId: string, request: ConfirmRequest) => this.confirm(applicationId, request),
      onError: (_applicationId: string, text: string) => {
        this.output.error("log", text);
        this.openPanel();
      },
      onLog: (_applicationId: string, text: string) => this.output.write("log", text),
      onSetViewContainerTitle: (applicationId: string, containerId: string, title: string) =>
        this.store.setContainerTitle(applicationId, containerId, title),
      onSetViewTitle: (applicationId: string, viewId: string, title: string) =>
        this.store.setViewTitle(applicationId, viewId, title),
    };
  }

  // Discovery

  private async discover(): Promise<void> {
    const run = this.run;
    let discovery: ApplicationDiscovery;
    try {
      discovery = insideShell()
        ? await invoke<ApplicationDiscovery>("discover_applications")
        : { applications: [], diagnostics: [] };
    } catch (error) {
      if (!this.current(run)) return;
      console.error("Failed to discover applications", error);
      this.output.error("log", `[application-discovery] ${String(error)}`);
      this.store.setStatus(STATUS_DISCOVERY_FAILED);
      return;
    }
    if (!this.current(run)) return;
    this.store.discovered(discovery.applications, discovery.diagnostics);
    for (const { folder, message } of discovery.diagnostics) this.output.error("log", `[application:${folder}] ${message}`);
    for (const application of discovery.applications) {
      // A failed activation is reported by the host itself.
      if (application.activationEvents.includes("onStartupFinished")) this.host?.activate(application).catch(() => {});
    }
  }

  private packagesChanged(): void {
    this.host?.resumeDiscovery();
    this.store.raiseRevision();
    void this.discover();
  }

  // The package manager stops an application before it changes its package, and waits for
  // the answer.
  private async stopApplication({ applicationId, requestId }: StoppingEvent): Promise<void> {
    let error: string | null = null;
    try {
      await this.host?.deactivate(applicationId);
      for (const tab of this.store.getSnapshot().tabs) {
        if (tab.applicationId === applicationId) this.store.closeTab(tab.key);
      }
      this.store.removeApplication(applicationId);
      for (const entry of this.store.getSnapshot().confirmQueue) {
        if (entry.applicationId === applicationId) this.answerConfirmation(entry.id, false);
      }
    } catch (caught) {
      error = String(caught);
    }
    invoke("application_manager_stopped", { requestId, error }).catch((failure: unknown) =>
      console.error("Failed to report the stopped application", failure),
    );
  }

  // Operations of the regions

  async selectContainer(key: string): Promise<void> {
    const state = this.store.getSnapshot();
    if (state.selectedContainer === key) {
      this.store.selectContainer(null);
      return;
    }
    const container = findViewContainer(state.catalog, key);
    if (!container) return this.runtimeError(`unknown container ${key}`);
    const application = findApplication(state.catalog, container.applicationId);
    if (!application) return this.runtimeError(`container ${key} has no application`);
    const run = this.run;
    try {
      await this.host?.activate(application);
    } catch {
      // The host has logged why.
      this.openPanel();
      return;
    }
    if (!this.current(run)) return;
    if (container.location === "left") {
      this.store.selectContainer(key);
      return;
    }
    this.store.selectContainer(null);
    for (const view of container.views) {
      this.store.openTab(application.id, {
        id: `contributed.${view.id}`,
        kind: "view",
        title: view.title,
        entry: view.entry,
        viewId: view.id,
      });
    }
  }

  private runtimeError(message: string): void {
    this.output.error("log", `[application-runtime] ${message}`);
    this.openPanel();
  }

  // A close by the user: the application may keep the tab open.
  async requestTabClose(key: string): Promise<void> {
    const tab = this.store.getSnapshot().tabs.find((candidate) => candidate.key === key);
    if (!tab || !this.host) return;
    const agreed = await this.host.requestTabClose(tab.applicationId, tab.id);
    if (agreed && this.store.getSnapshot().tabs.includes(tab)) this.store.closeTab(key);
  }

  executeCommand(applicationId: string, command: string): void {
    try {
      if (!this.host) throw new Error(`application runtime is not available: ${applicationId}`);
      this.host.executeCommand(applicationId, command);
    } catch (error) {
      const message = error instanceof Error ? error.message : String(error);
      this.output.error("log", `[application:${applicationId}] ${message}`);
      this.openPanel();
    }
  }

  // A Help item's command. A failure shows as the exception's text in the log.
  runHelpCommand(applicationId: string, command: string): void {
    try {
      if (!this.host) throw new Error(`application runtime is not available: ${applicationId}`);
      this.host.executeCommand(applicationId, command);
    } catch (error) {
      this.output.error("log", String(error));
      this.openPanel();
    }
  }

  // Connects a view frame's document; the returned operation disconnects it.
  connectView(applicationId: string, viewId: string, frame: HTMLIFrameElement, state: unknown): () => void {
    if (!this.host) throw new Error(`application runtime is not available: ${applicationId}`);
    return this.host.connectView(applicationId, viewId, frame, state);
  }

  openPanel(): void {
    this.store.setPanelVisible(true);
  }

  togglePanel(): void {
    this.store.setPanelVisible(!this.store.getSnapshot().panelVisible);
  }

  // Confirmations

  // Queues a confirmation on behalf of an application; settles with the answer, or false when
  // the shell goes away or the application is removed first.
  confirm(applicationId: string, request: ConfirmRequest): Promise<boolean> {
    if (!this.running) return Promise.resolve(false);
    return new Promise((resolve) => {
      const id = crypto.randomUUID();
      this.pendingAnswers.set(id, resolve);
      this.store.enqueueConfirmation({ applicationId, id, request });
    });
  }

  answerConfirmation(id: string, answer: boolean): void {
    this.pendingAnswers.get(id)?.(answer);
    this.pendingAnswers.delete(id);
    this.store.dropConfirmation(id);
  }
}
