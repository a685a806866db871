// The SDK's worker page ("/sdk/application-worker.html"), loaded in a hidden frame of the main
// page from the host of one package: it starts that package's worker in the package's origin
// and relays between the worker and the port that the main page hands it. It takes the port
// only from its parent, the main page, and only once: a page of another package that reaches
// this frame cannot drive the worker.
import { MAIN_PAGE_ORIGIN } from "../sdk/internal/main_page";
import type { WorkerConnectMessage, WorkerFrameMessage } from "./application_worker";

export { MAIN_PAGE_ORIGIN };
export const WORKER_SCRIPT_PATH = "/sdk/application-worker.js";

export function serveWorkerFrame(page: Window): void {
  const onConnect = (event: MessageEvent) => {
    const data = event.data as Partial<WorkerConnectMessage> | null;
    const port = event.ports[0];
    if (event.source !== page.parent || event.origin !== MAIN_PAGE_ORIGIN || page.parent === page) return;
    if (data?.type !== "vantrel.worker.connect" || typeof data.applicationId !== "string" || !port) return;
    page.removeEventListener("message", onConnect);
    runWorker(data.applicationId, port);
  };
  page.addEventListener("message", onConnect);
}

function runWorker(applicationId: string, port: MessagePort): void {
  const send = (message: WorkerFrameMessage) => {
    try {
      port.postMessage(message);
    } catch {
      port.postMessage({ kind: "messageerror" } satisfies WorkerFrameMessage);
    }
  };
  let worker: Worker;
  try {
    worker = new Worker(WORKER_SCRIPT_PATH, { type: "module", name: `vantrel:${applicationId}` });
  } catch (error) {
    send({ kind: "error", message: error instanceof Error ? error.message : String(error) });
    return;
  }
  worker.addEventListener("message", (event: MessageEvent) => send({ kind: "message", data: event.data }));
  worker.addEventListener("error", (event: ErrorEvent) => send({ kind: "error", message: event.message }));
  worker.addEventListener("messageerror", () => send({ kind: "messageerror" }));
  port.addEventListener("message", (event: MessageEvent) => worker.postMessage(event.data));
  port.addEventListener("messageerror", () => send({ kind: "messageerror" }));
  port.start();
}
