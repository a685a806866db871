// Starts the worker that runs one application package, in the package's own origin: a hidden
// frame of the main page loads the SDK's worker page from the package's host, and that page
// starts the module worker (module workers must be same-origin with their page). So the
// worker shares nothing with the main page or with other packages: no storage, no messages,
// and no admission to the local server. The frame relays between the worker and the main page
// with window messages: the main page sends to the package's origin only, and takes from its
// window only what that frame sent from that origin. The output of the application's processes
// is the one exception: it goes to the frame on a message port that the main page hands over
// with the connection, and only there. Carried by window messages from the main page, every
// flood of output left the web process holding a fifth of its bytes for good (80 MiB of a
// 400 MB flood, more with each flood); carried by a port, the web process grows with the first
// flood only. The handle behaves towards the host as the worker itself.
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

// What the frame sends the main page: a message of the worker, or a failure of the worker.
export type WorkerFrameMessage =
  | { kind: "message"; data: unknown }
  | { kind: "error"; message: string }
  | { kind: "messageerror" };

// Sent with the port for the processes' output.
export interface WorkerConnectMessage {
  type: "vantrel.worker.connect";
  applicationId: string;
}

// The messages that travel on the port: the output and the ends of the application's processes,
// in their order.
function onOutputPort(message: unknown): boolean {
  return (message as { type?: unknown } | null)?.type === "process-event";
}

class FramedWorker extends EventTarget implements ApplicationWorker {
  private readonly origin: string;
  private readonly frame: HTMLIFrameElement;
  // Messages on it wait until the frame has taken the other end.
  private readonly outputPort: MessagePort;
  // What the host posted before the frame was connected; undefined from then on.
  private queued: unknown[] | undefined = [];

  constructor(applicationId: string) {
    super();
    const origin = packageOrigin(applicationId);
    this.origin = origin;
    const { port1, port2 } = new MessageChannel();
    this.outputPort = port1;
    const frame = document.createElement("iframe");
    frame.className = "application-worker-frame";
    frame.hidden = true;
    frame.title = `vantrel:${applicationId}`;
    frame.setAttribute("sandbox", WORKER_FRAME_SANDBOX);
    frame.src = `${origin}${WORKER_PAGE_PATH}`;
    // The connection goes once, and only to a page of the package's origin.
    frame.addEventListener(
      "load",
      () => {
        const queued = this.queued ?? [];
        this.queued = undefined;
        const connect: WorkerConnectMessage = { type: "vantrel.worker.connect", applicationId };
        this.frame.contentWindow?.postMessage(connect, this.origin, [port2]);
        for (const message of queued) this.send(message);
      },
      { once: true },
    );
    this.frame = frame;
    window.addEventListener("message", this.onMessage);
    window.addEventListener("messageerror", this.onMessageError);
    document.body.append(frame);
  }

  // Messages wait here until the frame has loaded and is connected.
  postMessage(message: unknown): void {
    if (onOutputPort(message)) this.outputPort.postMessage(message);
    else if (this.queued) this.queued.push(message);
    else this.send(message);
  }

  terminate(): void {
    window.removeEventListener("message", this.onMessage);
    window.removeEventListener("messageerror", this.onMessageError);
    this.queued = undefined;
    this.outputPort.close();
    this.frame.remove();
  }

  private send(message: unknown): void {
    this.frame.contentWindow?.postMessage(message, this.origin);
  }

  // Only what this frame sent, from the package's origin: never another package's page.
  private fromFrame(event: MessageEvent): boolean {
    const frameWindow = this.frame.contentWindow;
    return frameWindow !== null && event.source === frameWindow && event.origin === this.origin;
  }

  private readonly onMessage = (event: MessageEvent) => {
    if (this.fromFrame(event)) this.relay(event.data as WorkerFrameMessage);
  };

  private readonly onMessageError = (event: MessageEvent) => {
    if (this.fromFrame(event)) this.dispatchEvent(new MessageEvent("messageerror"));
  };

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
