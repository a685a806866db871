// The messages between the main window's application host and an application's worker.

export interface ApplicationIdentity {
  id: string;
  name: string;
  publisher: string;
  version: string;
}

export interface PlatformIdentity {
  version: string;
}

// What the host sends the worker.
export type HostToWorkerMessage =
  | { type: "activate"; application: ApplicationIdentity; platform: PlatformIdentity; mainUrl: string }
  | { type: "deactivate" }
  | { type: "window-closed"; windowId: string }
  | { type: "tab-before-close"; requestId: string; tabId: string }
  | { type: "command-execute"; command: string }
  | { type: "tray-event"; itemId: string }
  | { type: "process-event"; processId: number; kind: string; data?: number[]; code?: number | null; message?: string }
  | { type: "host-response"; requestId: string; result?: unknown; error?: string | null }
  | { type: "view-message"; viewId: string; viewInstanceId: string; state: unknown; message: unknown };

// A view page's request, as it arrives inside a "view-message".
export interface ViewRequest {
  type: "request";
  requestId: string;
  method: string;
  payload?: unknown;
}

export type ViewResponse = { type: "response"; requestId: string; result?: unknown; error?: string };

// What the worker sends the host.
export type WorkerToHostMessage =
  | { type: "activated" }
  | { type: "activation-error"; message: string; stack?: string }
  | { type: "deactivated"; error?: string }
  | { type: "host-request"; requestId: string; method: string; payload: unknown }
  | { type: "log"; level: "error" | "info"; message: string }
  | { type: "tab-open"; tab: unknown }
  | { type: "tab-close"; tabId: string }
  | { type: "tab-before-close-response"; requestId: string; allowed: boolean; error?: string }
  | { type: "view-message"; viewId: string; viewInstanceId?: string; message: ViewResponse | ViewEvent }
  | { type: "view-title"; viewId: string; title: string }
  | { type: "view-container-title"; containerId: string; title: string };

export type ViewEvent = { type: "event"; event: string; payload: unknown };

export type PostToHost = (message: WorkerToHostMessage) => void;
