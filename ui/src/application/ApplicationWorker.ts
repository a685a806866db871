// The module worker that runs one application package's main script for the main window's
// application host, served as "/sdk/application-worker.js" and started by the SDK's worker page
// in the package's own origin (application_worker.ts). The application's modules and the SDK
// come from the same origin, which the bundler must leave to the browser.
import { createWorkerMessageHandler } from "./worker/message_handler";
import type { HostToWorkerMessage, WorkerToHostMessage } from "./worker/messages";

const handle = createWorkerMessageHandler(
  (message: WorkerToHostMessage) => self.postMessage(message),
  (url: string) => import(/* @vite-ignore */ url),
);

self.addEventListener("message", (event: MessageEvent<HostToWorkerMessage>) => {
  void handle(event.data);
});

export {};
