// What the application host keeps for one running application.
import type { ApplicationWorker } from "./application_worker";
import type { ApplicationManifest, HelpItem } from "./host_types";

export interface ViewConnection {
  port: MessagePort;
  viewId: string;
}

export interface ApplicationRuntime {
  application: ApplicationManifest;
  // In insertion order; replaced as a whole on every change, never changed in place.
  helpItems: HelpItem[];
  // Fulfilled when the worker has activated the application; rejected when that failed or the
  // runtime stopped first.
  activation: Promise<void>;
  // Connected view frames by view instance id.
  views: Map<string, ViewConnection>;
  // Tab-close questions waiting for the worker's answer, by request id.
  pendingTabCloseRequests: Map<string, (allowed: boolean) => void>;
  worker: ApplicationWorker;
  // Aborted, with the reason as an Error, when the runtime stops.
  lifetime: AbortController;
}
