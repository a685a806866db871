// The application worker in its package's origin: the main page's handle to it (a hidden frame
// of the package's host and a port), and the SDK's worker page that takes that port only from
// the main page.
import { afterEach, describe, expect, it, vi } from "vitest";
import { createApplicationWorker, WORKER_FRAME_SANDBOX } from "../../src/application/application_worker";
import { MAIN_PAGE_ORIGIN, serveWorkerFrame } from "../../src/application/worker_frame";
import { until } from "./host_harness";

const ports: MessagePort[] = [];
afterEach(() => {
  for (const port of ports.splice(0)) port.close();
  document.body.replaceChildren();
  vi.unstubAllGlobals();
});

function received(port: MessagePort): unknown[] {
  const messages: unknown[] = [];
  port.addEventListener("message", (event) => messages.push(event.data));
  port.start();
  ports.push(port);
  return messages;
}

describe("application worker handle", () => {
  it("loads the worker page from the package's own host and hands the port to that origin only", async () => {
    const worker = createApplicationWorker("acme.notes");
    const frame = document.querySelector<HTMLIFrameElement>("iframe.application-worker-frame")!;
    expect(frame.getAttribute("src")).toBe("vantrel-ui://acme.notes/sdk/application-worker.html");
    expect(frame.getAttribute("sandbox")).toBe(WORKER_FRAME_SANDBOX);
    expect(frame.hidden).toBe(true);

    const postMessage = vi.spyOn(frame.contentWindow!, "postMessage").mockImplementation(() => {});
    worker.postMessage({ type: "activate" });
    frame.dispatchEvent(new Event("load"));
    frame.dispatchEvent(new Event("load"));
    expect(postMessage).toHaveBeenCalledTimes(1);
    const [message, origin, transfer] = postMessage.mock.calls[0] as unknown as [unknown, string, MessagePort[]];
    expect(message).toEqual({ type: "vantrel.worker.connect", applicationId: "acme.notes" });
    expect(origin).toBe("vantrel-ui://acme.notes");

    // The frame's side: what the host posted waited in the port; the worker's messages and
    // failures come back as the worker's own events.
    const port = transfer[0];
    const toWorker = received(port);
    await until(() => toWorker.length === 1, "the queued message");
    expect(toWorker).toEqual([{ type: "activate" }]);
    const events: string[] = [];
    worker.addEventListener("message", (event) => events.push(`message ${JSON.stringify((event as MessageEvent).data)}`));
    worker.addEventListener("error", (event) => events.push(`error ${(event as ErrorEvent).message}`));
    worker.addEventListener("messageerror", () => events.push("messageerror"));
    port.postMessage({ kind: "message", data: { type: "activated" } });
    port.postMessage({ kind: "error", message: "boom" });
    port.postMessage({ kind: "messageerror" });
    await until(() => events.length === 3, "the worker's events");
    expect(events).toEqual(['message {"type":"activated"}', "error boom", "messageerror"]);

    worker.terminate();
    expect(document.querySelector("iframe.application-worker-frame")).toBeNull();
  });
});

class FakeWorker extends EventTarget {
  static started: FakeWorker[] = [];
  readonly posted: unknown[] = [];
  constructor(
    readonly url: string,
    readonly options: WorkerOptions,
  ) {
    super();
    FakeWorker.started.push(this);
  }
  postMessage(message: unknown): void {
    this.posted.push(message);
  }
}

describe("worker page", () => {
  function page() {
    const listeners: ((event: MessageEvent) => void)[] = [];
    const parent = {} as Window;
    const window = {
      parent,
      addEventListener: (_: string, listener: (event: MessageEvent) => void) => listeners.push(listener),
      removeEventListener: (_: string, listener: (event: MessageEvent) => void) =>
        listeners.splice(listeners.indexOf(listener), 1),
    } as unknown as Window;
    serveWorkerFrame(window);
    const deliver = (origin: string, source: unknown, data: unknown, port?: MessagePort) => {
      for (const listener of [...listeners]) listener({ origin, source, data, ports: port ? [port] : [] } as unknown as MessageEvent);
    };
    return { parent, deliver };
  }

  it("starts the worker for the main page only, once", async () => {
    FakeWorker.started = [];
    vi.stubGlobal("Worker", FakeWorker);
    const { parent, deliver } = page();
    const connect = { type: "vantrel.worker.connect", applicationId: "acme.notes" };
    const channel = () => {
      const { port1, port2 } = new MessageChannel();
      ports.push(port1, port2);
      return { port1, port2 };
    };

    // Another package's page (or anything but the main page as this frame's parent) is ignored.
    deliver("vantrel-ui://acme.evil", parent, connect, channel().port2);
    deliver(MAIN_PAGE_ORIGIN, {}, connect, channel().port2);
    deliver(MAIN_PAGE_ORIGIN, parent, { type: "other" }, channel().port2);
    deliver(MAIN_PAGE_ORIGIN, parent, connect);
    expect(FakeWorker.started).toHaveLength(0);

    const { port1, port2 } = channel();
    deliver(MAIN_PAGE_ORIGIN, parent, connect, port2);
    deliver(MAIN_PAGE_ORIGIN, parent, connect, channel().port2);
    expect(FakeWorker.started).toHaveLength(1);
    const [worker] = FakeWorker.started;
    expect(worker.url).toBe("/sdk/application-worker.js");
    expect(worker.options).toEqual({ type: "module", name: "vantrel:acme.notes" });

    const fromWorker = received(port1);
    port1.postMessage({ type: "activate" });
    await until(() => worker.posted.length === 1, "the relayed message");
    expect(worker.posted).toEqual([{ type: "activate" }]);
    worker.dispatchEvent(new MessageEvent("message", { data: { type: "activated" } }));
    worker.dispatchEvent(new ErrorEvent("error", { message: "Uncaught Error: x" }));
    await until(() => fromWorker.length === 2, "the relayed worker events");
    expect(fromWorker).toEqual([
      { kind: "message", data: { type: "activated" } },
      { kind: "error", message: "Uncaught Error: x" },
    ]);
  });
});
