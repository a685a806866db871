// The SDK's worker page ("/sdk/application-worker.html"), loaded in a hidden frame of the main
// page from the host of one package: it starts that package's worker in the package's origin
// and relays between the worker and the main page. It takes messages only from its parent, the
// main page, and starts the worker once, when the main page connects: a page of another package
// that reaches this frame cannot drive the worker. What it sends goes to the main page's origin
// only.
//
// The relay uses the windows' own messages: in WebKit every message on a port makes a trip
// through another process, many times the cost of a window's message. The output of the
// application's processes is the exception: it comes on the port that the main page hands over
// with the connection (see application_worker.ts).
import { fromMainPage, MAIN_PAGE_ORIGIN } from "../sdk/internal/main_page";
import type { WorkerConnectMessage, WorkerFrameMessage } from "./application_worker";

export { MAIN_PAGE_ORIGIN };
export const WORKER_SCRIPT_PATH = "/sdk/application-worker.js";

export function serveWorkerFrame(page: Window): void {
  let connected = false;
  let worker: Worker | undefined;
  page.addEventListener("message", (event: MessageEvent) => {
    if (!fromMainPage(event, page)) return;
    if (connected) {
      worker?.postMessage(event.data);
      return;
    }
    const data = event.data as Partial<WorkerConnectMessage> | null;
    if (data?.type !== "vantrel.worker.connect" || typeof data.applicationId !== "string") return;
    connected = true;
    worker = runWorker(page, data.applicationId);
    const output = event.ports[0];
    if (worker && output) output.onmessage = (message: MessageEvent) => worker?.postMessage(message.data);
  });
  page.addEventListener("messageerror", (event: MessageEvent) => {
    if (connected && fromMainPage(event, page)) sendToMainPage(page, { kind: "messageerror" });
  });
}

function sendToMainPage(page: Window, message: WorkerFrameMessage): void {
  try {
    page.parent.postMessage(message, MAIN_PAGE_ORIGIN);
  } catch {
    page.parent.postMessage({ kind: "messageerror" } satisfies WorkerFrameMessage, MAIN_PAGE_ORIGIN);
  }
}

// Undefined when the worker could not be started; the main page is told why.
function runWorker(page: Window, applicationId: string): Worker | undefined {
  const send = (message: WorkerFrameMessage) => sendToMainPage(page, message);
  let worker: Worker;
  try {
    worker = new Worker(WORKER_SCRIPT_PATH, { type: "module", name: `vantrel:${applicationId}` });
  } catch (error) {
    send({ kind: "error", message: error instanceof Error ? error.message : String(error) });
    return undefined;
  }
  worker.addEventListener("message", (event: MessageEvent) => send({ kind: "message", data: event.data }));
  worker.addEventListener("error", (event: ErrorEvent) => send({ kind: "error", message: event.message }));
  worker.addEventListener("messageerror", () => send({ kind: "messageerror" }));
  return worker;
}
