// Runs each activated application package in a module worker of its own, for the life of the
// main shell: starts and stops the workers, answers their SDK requests, connects the
// applications' view frames to them, carries the theme to views and application windows, and
// relays the native events that belong to an application into its worker. The shell is changed
// only through its callbacks (HostEvents).
//
// Every check of "is this worker still the application's worker" and "is this runtime still the
// application's runtime" is there because replies of a replaced or stopped worker may arrive late.
import { appVersion, invoke, listen, type Unlisten } from "../vantrel";
import { createApplicationWorker, type ApplicationWorker } from "./application_worker";
import type { ApplicationRuntime } from "./application_runtime";
import { addHelpItems, duplicateHelpItemWarning, removeHelpItems } from "./help_items";
import type {
  ApplicationHostApi,
  ApplicationManifest,
  ApplicationTabRequest,
  HostEvents,
  ViewTheme,
} from "./host_types";
import { confirmRequest, terminalTab } from "./page_requests";
import { nativeCall } from "./sdk_method_table";
import { frameAddressOrigin, packageAssetUrl } from "./view_address";
import { withStack } from "./worker/log_text";

// Requests that create something the application owns outside the page; a deactivation waits
// for them so that nothing is created after the application has gone.
const RESOURCE_METHODS = new Set(["window.open", "process.run", "terminal.open", "tray.setItems"]);
const REFUSED_WHILE_STOPPING = new Set([...RESOURCE_METHODS, "help.add", "dialog.open", "dialog.confirm"]);
// Worker messages that would change the shell; dropped while the application is being stopped.
const IGNORED_WHILE_STOPPING = new Set(["tab-open", "view-container-title", "view-title", "view-message"]);

const STOPPING = "Application is stopping";
const RUNTIME_STOPPED = "Application runtime is stopped";

type Message = Record<string, unknown>;

export interface ApplicationHostOptions {
  // The origin of the page that a view frame shows, or undefined when the page cannot be read
  // from here (a page of another origin; the browser then delivers the view's port only to the
  // origin the host names).
  frameOrigin?(frame: HTMLIFrameElement): string | undefined;
  // Starts the worker of an application (by default in a frame of the package's origin).
  createWorker?(applicationId: string): ApplicationWorker;
}

export class ApplicationHost implements ApplicationHostApi {
  private readonly runtimes = new Map<string, ApplicationRuntime>();
  private readonly stopping = new Set<string>();
  private readonly resourceRequests = new Map<string, Set<Promise<unknown>>>();
  private stopProcessEvents?: Promise<Unlisten>;
  private stopTrayEvents?: Promise<Unlisten>;
  private stopWindowEvents?: Promise<Unlisten>;
  private theme: ViewTheme = { mode: "dark", variables: {} };
  private readonly frameOrigin: (frame: HTMLIFrameElement) => string | undefined;
  private readonly createWorker: (applicationId: string) => ApplicationWorker;

  constructor(
    private readonly events: HostEvents,
    options: ApplicationHostOptions = {},
  ) {
    this.frameOrigin = options.frameOrigin ?? readableFrameOrigin;
    this.createWorker = options.createWorker ?? createApplicationWorker;
  }

  start(): void {
    if (this.stopProcessEvents || this.stopTrayEvents) return;
    this.stopProcessEvents = this.relay("application://process", ({ processId, kind, data, code, message }) => ({
      type: "process-event",
      processId,
      kind,
      data,
      code,
      message,
    }));
    this.stopTrayEvents = this.relay("application://tray", ({ itemId }) => ({ type: "tray-event", itemId }));
    this.stopWindowEvents = this.relay("application://window-closed", ({ windowId }) => ({
      type: "window-closed",
      windowId,
    }));
  }

  activate(application: ApplicationManifest): Promise<void> {
    const id = application.id;
    if (this.stopping.has(id)) return Promise.reject(new Error(STOPPING));
    const running = this.runtimes.get(id);
    if (running) return running.activation;

    let worker: ApplicationWorker;
    try {
      worker = this.createWorker(id);
    } catch (error) {
      this.events.onError(id, prefixed(id, errorText(error)));
      return Promise.reject(error);
    }
    const runtime: ApplicationRuntime = {
      application,
      helpItems: [],
      activation: Promise.resolve(),
      views: new Map(),
      pendingTabCloseRequests: new Map(),
      worker,
      lifetime: new AbortController(),
    };
    this.runtimes.set(id, runtime);

    const reported = this.waitForActivation(runtime);
    const posted = this.postActivate(runtime);
    // Whichever of the two fails second has nobody waiting for it.
    reported.catch(ignore);
    posted.catch(ignore);
    runtime.activation = Promise.all([reported, posted]).then(
      () => undefined,
      (failure: unknown) => {
        const current = this.runtimes.get(id);
        if (!current || current.worker === worker) {
          this.clearContributions(id);
          this.stopRuntime(id, errorText(failure));
        }
        throw failure;
      },
    );
    return runtime.activation;
  }

  async deactivate(applicationId: string): Promise<void> {
    this.stopping.add(applicationId);
    const runtime = this.runtimes.get(applicationId);
    if (runtime) {
      await this.handshakeDeactivation(runtime);
      if (this.runtimes.get(applicationId) === runtime) this.stopRuntime(applicationId, "Application stopped");
    }
    this.events.onSetHelpItems(applicationId, []);
    await Promise.allSettled([...(this.resourceRequests.get(applicationId) ?? [])]);
  }

  resumeDiscovery(): void {
    this.stopping.clear();
  }

  dispose(): void {
    for (const subscription of [this.stopProcessEvents, this.stopTrayEvents, this.stopWindowEvents]) {
      subscription?.then((unlisten) => unlisten(), ignore);
    }
    this.stopProcessEvents = this.stopTrayEvents = this.stopWindowEvents = undefined;
    for (const applicationId of [...this.runtimes.keys()]) {
      this.clearContributions(applicationId);
      this.stopRuntime(applicationId, "Application runtime disposed");
    }
    this.runtimes.clear();
  }

  setTheme(theme: ViewTheme): void {
    this.theme = theme;
    invoke("application_window_set_theme", { theme }).catch((error: unknown) =>
      console.error("Could not update application window themes", error),
    );
    for (const runtime of this.runtimes.values()) {
      for (const view of runtime.views.values()) view.port.postMessage({ type: "theme", theme });
    }
  }

  executeCommand(applicationId: string, command: string): void {
    if (this.stopping.has(applicationId)) return;
    this.requireRuntime(applicationId).worker.postMessage({ type: "command-execute", command });
  }

  async requestTabClose(applicationId: string, tabId: string): Promise<boolean> {
    if (this.stopping.has(applicationId)) return false;
    const runtime = this.runtimes.get(applicationId);
    if (!runtime) return true;
    try {
      await runtime.activation;
    } catch {
      return false;
    }
    if (this.stopping.has(applicationId) || this.runtimes.get(applicationId) !== runtime) return false;

    const requestId = crypto.randomUUID();
    return new Promise<boolean>((answer) => {
      runtime.pendingTabCloseRequests.set(requestId, answer);
      try {
        runtime.worker.postMessage({ type: "tab-before-close", requestId, tabId });
      } catch (error) {
        runtime.pendingTabCloseRequests.delete(requestId);
        this.events.onError(applicationId, prefixed(applicationId, `could not check tab close: ${errorText(error)}`));
        answer(false);
      }
    });
  }

  // Called each time a view frame has loaded. The view gets its port only at the origin of the
  // address its frame was given: a frame that has navigated elsewhere is not connected.
  connectView(applicationId: string, viewId: string, frame: HTMLIFrameElement, state: unknown): () => void {
    const runtime = this.runtimes.get(applicationId);
    const target = frame.contentWindow;
    if (!runtime || !target) throw new Error(runtimeNotAvailable(applicationId));

    const origin = frameAddressOrigin(frame.src, applicationId);
    const shown = this.frameOrigin(frame);
    if (origin === undefined || (shown !== undefined && shown !== origin)) {
      const where = origin === undefined ? `${frame.src} is not a view page address` : `its frame left ${origin}`;
      this.events.onError(applicationId, prefixed(applicationId, `view ${viewId} was not connected: ${where}`));
      return ignore;
    }

    const viewInstanceId = crypto.randomUUID();
    const { port1: port, port2: viewPort } = new MessageChannel();
    runtime.views.set(viewInstanceId, { port, viewId });
    port.addEventListener("message", (event: MessageEvent) => {
      const message: unknown = event.data;
      if (this.stopping.has(applicationId)) {
        if (isMessage(message) && message.type === "request") {
          port.postMessage({ type: "response", requestId: message.requestId, error: STOPPING });
        }
        return;
      }
      runtime.worker.postMessage({ type: "view-message", viewId, viewInstanceId, state, message });
    });
    port.start();
    target.postMessage(
      { type: "vantrel.view.connect", applicationId, viewId, viewInstanceId, state, theme: this.theme },
      origin,
      [viewPort],
    );
    return () => {
      port.postMessage({ type: "closed", error: "View disconnected" });
      port.close();
      runtime.views.delete(viewInstanceId);
    };
  }

  // Stops the application's runtime, if it has one, with the reason given to everything that
  // still waits on it.
  private stopRuntime(applicationId: string, reason: string): void {
    const runtime = this.runtimes.get(applicationId);
    if (!runtime) return;
    runtime.lifetime.abort(new Error(reason));
    for (const answer of runtime.pendingTabCloseRequests.values()) answer(false);
    runtime.pendingTabCloseRequests.clear();
    for (const view of runtime.views.values()) {
      view.port.postMessage({ type: "closed", error: reason });
      view.port.close();
    }
    runtime.views.clear();
    runtime.worker.terminate();
    this.runtimes.delete(applicationId);
  }

  private requireRuntime(applicationId: string): ApplicationRuntime {
    const runtime = this.runtimes.get(applicationId);
    if (!runtime) throw new Error(runtimeNotAvailable(applicationId));
    return runtime;
  }

  private async postActivate({ application, worker }: ApplicationRuntime): Promise<void> {
    const version = await appVersion();
    if (this.runtimes.get(application.id)?.worker !== worker) throw new Error(RUNTIME_STOPPED);
    const { id, name, publisher } = application;
    worker.postMessage({
      type: "activate",
      application: { id, name, publisher, version: application.version },
      platform: { version },
      mainUrl: packageAssetUrl(id, application.main),
    });
  }

  // Listens to the worker for its whole life; settles when the worker has activated the
  // application, has failed, or the runtime has stopped.
  private waitForActivation(runtime: ApplicationRuntime): Promise<void> {
    const { worker, lifetime } = runtime;
    const id = runtime.application.id;
    return new Promise<void>((activated, failed) => {
      const fail = (reason: string) => {
        if (lifetime.signal.aborted) return;
        const text = prefixed(id, reason);
        this.events.onError(id, text);
        if (this.runtimes.get(id)?.worker === worker) this.stopRuntime(id, text);
        failed(new Error(text));
      };
      lifetime.signal.addEventListener("abort", () => failed(lifetime.signal.reason), { once: true });
      worker.addEventListener("error", (event: Event) =>
        fail((event as ErrorEvent).message || "application Worker failed"),
      );
      worker.addEventListener("messageerror", () => fail("application Worker sent an unreadable message"));
      worker.addEventListener("message", (event: MessageEvent) => {
        const message: unknown = event.data;
        if (lifetime.signal.aborted || !isMessage(message)) return;
        if (this.stopping.has(id) && IGNORED_WHILE_STOPPING.has(message.type as string)) return;
        switch (message.type) {
          case "log": {
            const text = prefixed(id, String(message.message));
            if (message.level === "error") this.events.onError(id, text);
            else this.events.onLog(id, text);
            break;
          }
          case "activation-error":
            // The stack, led by the message where the engine's stack lacks it (WebKit).
            fail(withStack(String(message.message), message.stack));
            break;
          case "tab-before-close-response":
            this.answerTabClose(runtime, message);
            break;
          case "view-message":
            this.routeViewMessage(id, message);
            break;
          case "host-request":
            this.handleHostRequest(id, worker, message);
            break;
          case "tab-open":
            this.events.onOpenTab(id, message.tab as ApplicationTabRequest);
            break;
          case "tab-close":
            this.events.onCloseTab(id, message.tabId as string);
            break;
          case "view-container-title":
            this.events.onSetViewContainerTitle(id, message.containerId as string, message.title as string);
            break;
          case "view-title":
            this.events.onSetViewTitle(id, message.viewId as string, message.title as string);
            break;
          case "activated":
            this.events.onLog(id, prefixed(id, "activated"));
            activated();
            break;
        }
      });
    });
  }

  // Waits until the worker has run the application's deactivation, or the runtime has stopped or
  // never activated.
  private handshakeDeactivation({ application, worker, lifetime, activation }: ApplicationRuntime): Promise<void> {
    return new Promise<void>((done) => {
      const finish = () => {
        worker.removeEventListener("message", onMessage);
        lifetime.signal.removeEventListener("abort", finish);
        done();
      };
      const onMessage = (event: MessageEvent) => {
        const message: unknown = event.data;
        if (!isMessage(message) || message.type !== "deactivated") return;
        if (message.error != null) this.events.onError(application.id, prefixed(application.id, String(message.error)));
        finish();
      };
      worker.addEventListener("message", onMessage);
      lifetime.signal.addEventListener("abort", finish);
      activation.then(() => {
        if (lifetime.signal.aborted) finish();
        else worker.postMessage({ type: "deactivate" });
      }, finish);
    });
  }

  private answerTabClose(runtime: ApplicationRuntime, message: Message): void {
    const requestId = message.requestId as string;
    const answer = runtime.pendingTabCloseRequests.get(requestId);
    if (!answer) return;
    runtime.pendingTabCloseRequests.delete(requestId);
    const id = runtime.application.id;
    if (message.error != null) this.events.onError(id, prefixed(id, `before-close handler failed: ${message.error}`));
    answer(message.allowed === true && message.error == null);
  }

  // A view message of the worker goes to one view instance, to the instances of one view, or,
  // without either, to every connected view of the application.
  private routeViewMessage(applicationId: string, { viewId, viewInstanceId, message }: Message): void {
    const runtime = this.runtimes.get(applicationId);
    if (!runtime) return;
    if (viewInstanceId) {
      runtime.views.get(viewInstanceId as string)?.port.postMessage(message);
      return;
    }
    for (const view of runtime.views.values()) {
      if (!viewId || view.viewId === viewId) view.port.postMessage(message);
    }
  }

  // Answers the requesting worker, even when the application's runtime has changed since.
  private handleHostRequest(applicationId: string, worker: ApplicationWorker, { requestId, method, payload }: Message): void {
    const name = String(method);
    const result = this.invokeHostMethod(applicationId, name, payload);
    if (RESOURCE_METHODS.has(name)) this.trackResourceRequest(applicationId, result);
    result.then(
      (value) => worker.postMessage({ type: "host-response", requestId, result: value }),
      (error: unknown) => worker.postMessage({ type: "host-response", requestId, error: errorText(error) }),
    );
  }

  private async invokeHostMethod(applicationId: string, method: string, payload: unknown): Promise<unknown> {
    if (this.stopping.has(applicationId) && REFUSED_WHILE_STOPPING.has(method)) throw new Error(STOPPING);
    switch (method) {
      case "dialog.confirm":
        return this.events.onConfirmDialog(applicationId, confirmRequest(payload));
      case "help.add":
        return this.addHelpItems(applicationId, payload);
      case "help.remove":
        return this.removeHelpItems(applicationId, payload);
      case "terminal.open": {
        const tab = terminalTab(payload, `terminal.${crypto.randomUUID()}`);
        this.events.onOpenTab(applicationId, tab);
        return { tabId: tab.id };
      }
      case "window.open":
        return this.openWindow(applicationId, payload);
    }
    const call = nativeCall(applicationId, method, payload);
    if (!call) throw new Error(`unsupported application method: ${method}`);
    return call.args ? invoke(call.command, call.args) : invoke(call.command);
  }

  private addHelpItems(applicationId: string, payload: unknown): void {
    const runtime = this.runtimes.get(applicationId);
    if (!runtime) throw new Error(RUNTIME_STOPPED);
    const { items, duplicates } = addHelpItems(runtime.application, runtime.helpItems, payload);
    runtime.helpItems = items;
    this.events.onSetHelpItems(applicationId, items);
    for (const itemId of duplicates) this.events.onLog(applicationId, duplicateHelpItemWarning(applicationId, itemId));
  }

  private removeHelpItems(applicationId: string, payload: unknown): void {
    const runtime = this.runtimes.get(applicationId);
    if (!runtime) throw new Error(RUNTIME_STOPPED);
    runtime.helpItems = removeHelpItems(runtime.application, runtime.helpItems, payload);
    this.events.onSetHelpItems(applicationId, runtime.helpItems);
  }

  // A window is opened only once its closing can reach the worker.
  private async openWindow(applicationId: string, request: unknown): Promise<unknown> {
    const subscription = this.stopWindowEvents;
    if (!subscription) throw new Error(RUNTIME_STOPPED);
    await subscription;
    return invoke("application_window_open", { applicationId, request });
  }

  private trackResourceRequest(applicationId: string, request: Promise<unknown>): void {
    let pending = this.resourceRequests.get(applicationId);
    if (!pending) {
      pending = new Set();
      this.resourceRequests.set(applicationId, pending);
    }
    const requests = pending;
    requests.add(request);
    const settled = () => {
      requests.delete(request);
      if (requests.size === 0 && this.resourceRequests.get(applicationId) === requests) {
        this.resourceRequests.delete(applicationId);
      }
    };
    request.then(settled, settled);
  }

  // Clears what the application shows outside its runtime: Help items, tray items and windows.
  private clearContributions(applicationId: string): void {
    this.events.onSetHelpItems(applicationId, []);
    invoke("application_tray_set_items", { applicationId, request: { items: [] } }).catch(ignore);
    invoke("application_window_close_all", { applicationId }).catch(ignore);
  }

  // Subscribes to a native event whose payload names an application, and posts it to that
  // application's worker; an event for an application that does not run is dropped.
  private relay(name: string, toMessage: (payload: Message) => Message): Promise<Unlisten> {
    const subscription = listen<unknown>(name, ({ payload }) => {
      if (!isMessage(payload) || typeof payload.applicationId !== "string") return;
      this.runtimes.get(payload.applicationId)?.worker.postMessage(toMessage(payload));
    });
    subscription.catch(ignore);
    return subscription;
  }
}

function readableFrameOrigin(frame: HTMLIFrameElement): string | undefined {
  try {
    return frame.contentWindow?.location.origin;
  } catch {
    return undefined;
  }
}

function prefixed(applicationId: string, text: string): string {
  return `[application:${applicationId}] ${text}`;
}

function runtimeNotAvailable(applicationId: string): string {
  return `application runtime is not available: ${applicationId}`;
}

function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

function isMessage(value: unknown): value is Message {
  return typeof value === "object" && value !== null;
}

function ignore(): void {}
