// The application worker in its package's origin: the main page's handle to it (a hidden frame
// of the package's host that it talks to with window messages, and sends its processes' output
// on a port handed over with the connection), and the SDK's worker page that is connected, and
// relays, only for the main page.
import { afterEach, describe, expect, it, vi } from "vitest";
import { createApplicationWorker, WORKER_FRAME_SANDBOX } from "../../src/application/application_worker";
import { MAIN_PAGE_ORIGIN, serveWorkerFrame } from "../../src/application/worker_frame";

afterEach(() => {
  document.body.replaceChildren();
  vi.unstubAllGlobals();
});

describe("application worker handle", () => {
  it("loads the worker page from the package's own host and talks to that origin only", async () => {
    const worker = createApplicationWorker("acme.notes");
    const frame = document.querySelector<HTMLIFrameElement>("iframe.application-worker-frame")!;
    expect(frame.getAttribute("src")).toBe("vantrel-ui://acme.notes/sdk/application-worker.html");
    expect(frame.getAttribute("sandbox")).toBe(WORKER_FRAME_SANDBOX);
    expect(frame.hidden).toBe(true);

    const postMessage = vi.spyOn(frame.contentWindow!, "postMessage").mockImplementation(() => {});
    const output = (n: number) => ({ type: "process-event", processId: 1, kind: "stdout", data: [n] });
    worker.postMessage({ type: "activate" });
    worker.postMessage(output(1));
    expect(postMessage).not.toHaveBeenCalled();
    frame.dispatchEvent(new Event("load"));
    frame.dispatchEvent(new Event("load"));
    worker.postMessage({ type: "deactivate" });
    worker.postMessage(output(2));
    // The connection once with the output's port, then what the host posted, in order, each to
    // the package's origin; the processes' output only on the port, in its order.
    expect(postMessage.mock.calls).toEqual([
      [{ type: "vantrel.worker.connect", applicationId: "acme.notes" }, "vantrel-ui://acme.notes", [expect.any(MessagePort)]],
      [{ type: "activate" }, "vantrel-ui://acme.notes"],
      [{ type: "deactivate" }, "vantrel-ui://acme.notes"],
    ]);
    const port = (postMessage.mock.calls[0] as unknown[])[2] as MessagePort[];
    const onPort: unknown[] = [];
    await new Promise<void>((resolve) => {
      port[0].onmessage = (event) => {
        onPort.push(event.data);
        if (onPort.length === 2) resolve();
      };
    });
    expect(onPort).toEqual([output(1), output(2)]);
    port[0].close();

    // The frame's messages come back as the worker's own events; the same from another window
    // or another origin is not the worker's.
    const events: string[] = [];
    worker.addEventListener("message", (event) => events.push(`message ${JSON.stringify((event as MessageEvent).data)}`));
    worker.addEventListener("error", (event) => events.push(`error ${(event as ErrorEvent).message}`));
    worker.addEventListener("messageerror", () => events.push("messageerror"));
    const other = document.body.appendChild(document.createElement("iframe")).contentWindow!;
    const deliver = (data: unknown, origin = "vantrel-ui://acme.notes", source: Window | null = frame.contentWindow) =>
      window.dispatchEvent(new MessageEvent("message", { data, origin, source }));
    deliver({ kind: "message", data: { type: "forged" } }, "vantrel-ui://acme.evil");
    deliver({ kind: "message", data: { type: "forged" } }, "vantrel-ui://acme.notes", other);
    deliver({ kind: "message", data: { type: "forged" } }, "vantrel-ui://acme.notes", null);
    deliver({ kind: "message", data: { type: "activated" } });
    deliver({ kind: "error", message: "boom" });
    deliver({ kind: "messageerror" });
    expect(events).toEqual(['message {"type":"activated"}', "error boom", "messageerror"]);

    worker.terminate();
    expect(document.querySelector("iframe.application-worker-frame")).toBeNull();
    deliver({ kind: "message", data: { type: "late" } });
    expect(events).toHaveLength(3);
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
    const toParent: unknown[][] = [];
    const parent = { postMessage: (...args: unknown[]) => toParent.push(args) } as unknown as Window;
    const window = {
      parent,
      addEventListener: (type: string, listener: (event: MessageEvent) => void) => {
        if (type === "message") listeners.push(listener);
      },
    } as unknown as Window;
    serveWorkerFrame(window);
    const deliver = (origin: string, source: unknown, data: unknown, ports: MessagePort[] = []) => {
      for (const listener of [...listeners]) listener({ origin, source, data, ports } as unknown as MessageEvent);
    };
    return { parent, deliver, toParent };
  }

  it("starts the worker for the main page only, once, and relays for the main page only", async () => {
    FakeWorker.started = [];
    vi.stubGlobal("Worker", FakeWorker);
    const { parent, deliver, toParent } = page();
    const connect = { type: "vantrel.worker.connect", applicationId: "acme.notes" };

    // Another package's page (or anything but the main page as this frame's parent) is ignored,
    // and so is the port it hands over.
    const forged = new MessageChannel();
    deliver("vantrel-ui://acme.evil", parent, connect, [forged.port2]);
    deliver(MAIN_PAGE_ORIGIN, {}, connect, [forged.port2]);
    deliver(MAIN_PAGE_ORIGIN, parent, { type: "other" });
    expect(FakeWorker.started).toHaveLength(0);

    // A second connection starts nothing: it is only another message for the worker, and its
    // port is not taken.
    const output = new MessageChannel();
    deliver(MAIN_PAGE_ORIGIN, parent, connect, [output.port2]);
    deliver(MAIN_PAGE_ORIGIN, parent, connect, [forged.port2]);
    expect(FakeWorker.started).toHaveLength(1);
    const [worker] = FakeWorker.started;
    expect(worker.url).toBe("/sdk/application-worker.js");
    expect(worker.options).toEqual({ type: "module", name: "vantrel:acme.notes" });

    // Once connected, the main page's messages reach the worker; no one else's do.
    deliver(MAIN_PAGE_ORIGIN, parent, { type: "activate" });
    deliver("vantrel-ui://acme.evil", parent, { type: "view-message", message: "steal" });
    deliver(MAIN_PAGE_ORIGIN, {}, { type: "view-message", message: "steal" });
    expect(worker.posted).toEqual([connect, { type: "activate" }]);

    // The processes' output comes on the port that the main page handed over, and only on it.
    const stdout = { type: "process-event", processId: 1, kind: "stdout", data: [1] };
    forged.port1.postMessage({ type: "process-event", processId: 1, kind: "stdout", data: [666] });
    output.port1.postMessage(stdout);
    await vi.waitFor(() => expect(worker.posted).toHaveLength(3));
    expect(worker.posted).toEqual([connect, { type: "activate" }, stdout]);
    forged.port1.close();
    output.port1.close();

    // The worker's messages and failures go to the main page's origin only.
    worker.dispatchEvent(new MessageEvent("message", { data: { type: "activated" } }));
    worker.dispatchEvent(new ErrorEvent("error", { message: "Uncaught Error: x" }));
    expect(toParent).toEqual([
      [{ kind: "message", data: { type: "activated" } }, MAIN_PAGE_ORIGIN],
      [{ kind: "error", message: "Uncaught Error: x" }, MAIN_PAGE_ORIGIN],
    ]);
  });
});
