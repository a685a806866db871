// Starts the worker that runs one application package, in the package's own origin: a hidden
// frame of the main page loads the SDK's worker page from the package's host, and that page
// starts the module worker (module workers must be same-origin with their page). So the
// worker shares nothing with the main page or with other packages: no storage, no messages,
// and no admission to the local server. The frame relays between the worker and a message port
// that only the main page holds; the handle behaves towards the host as the worker itself.
import { packageOrigin } from "./view_address";

export interface ApplicationWorkerEventMap {
  message: MessageEvent;
  error: ErrorEvent;
  messageerror: MessageEvent;
}

// What the host uses of a worker: the page's side of it.
export interface ApplicationWorker extends EventTarget {
  postMessage(message: unknown): void;
  terminate(): void;
  addEventListener<K extends keyof ApplicationWorkerEventMap>(
    type: K,
    listener: (event: ApplicationWorkerEventMap[K]) => void,
    options?: boolean | AddEventListenerOptions,
  ): void;
  addEventListener(type: string, listener: EventListenerOrEventListenerObject | null, options?: boolean | AddEventListenerOptions): void;
  removeEventListener<K extends keyof ApplicationWorkerEventMap>(
    type: K,
    listener: (event: ApplicationWorkerEventMap[K]) => void,
    options?: boolean | EventListenerOptions,
  ): void;
  removeEventListener(type: string, listener: EventListenerOrEventListenerObject | null, options?: boolean | EventListenerOptions): void;
}

// The page that starts the worker, served on every package's host.
export const WORKER_PAGE_PATH = "/sdk/application-worker.html";
export const WORKER_FRAME_SANDBOX = "allow-scripts allow-same-origin";

// What the frame sends on the port: a message of the worker, or a failure of the worker.
export type WorkerFrameMessage =
  | { kind: "message"; data: unknown }
  | { kind: "error"; message: string }
  | { kind: "messageerror" };

export interface WorkerConnectMessage {
  type: "vantrel.worker.connect";
  applicationId: string;
}

class FramedWorker extends EventTarget implements ApplicationWorker {
  private readonly port: MessagePort;
  private readonly frame: HTMLIFrameElement;

  constructor(applicationId: string) {
    super();
    const origin = packageOrigin(applicationId);
    const { port1, port2 } = new MessageChannel();
    this.port = port1;
    port1.addEventListener("message", (event: MessageEvent) => this.relay(event.data as WorkerFrameMessage));
    port1.addEventListener("messageerror", () => this.dispatchEvent(new MessageEvent("messageerror")));
    port1.start();

    const frame = document.createElement("iframe");
    frame.className = "application-worker-frame";
    frame.hidden = true;
    frame.title = `vantrel:${applicationId}`;
    frame.setAttribute("sandbox", WORKER_FRAME_SANDBOX);
    frame.src = `${origin}${WORKER_PAGE_PATH}`;
    // The port is handed over once, and only to a page of the package's origin.
    frame.addEventListener(
      "load",
      () => {
        const connect: WorkerConnectMessage = { type: "vantrel.worker.connect", applicationId };
        frame.contentWindow?.postMessage(connect, origin, [port2]);
      },
      { once: true },
    );
    this.frame = frame;
    document.body.append(frame);
  }

  // Messages wait in the port until the frame has started the worker.
  postMessage(message: unknown): void {
    this.port.postMessage(message);
  }

  terminate(): void {
    this.port.close();
    this.frame.remove();
  }

  private relay(message: WorkerFrameMessage): void {
    switch (message?.kind) {
      case "message":
        this.dispatchEvent(new MessageEvent("message", { data: message.data }));
        return;
      case "error":
        this.dispatchEvent(new ErrorEvent("error", { message: message.message }));
        return;
      case "messageerror":
        this.dispatchEvent(new MessageEvent("messageerror"));
        return;
    }
  }
}

export function createApplicationWorker(applicationId: string): ApplicationWorker {
  return new FramedWorker(applicationId);
}
