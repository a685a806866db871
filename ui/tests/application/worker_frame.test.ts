// The application worker in its package's origin: the main page's handle to it (a hidden frame
// of the package's host that it talks to with window messages), and the SDK's worker page that
// is connected, and relays, only for the main page.
import { afterEach, describe, expect, it, vi } from "vitest";
import { createApplicationWorker, WORKER_FRAME_SANDBOX } from "../../src/application/application_worker";
import { MAIN_PAGE_ORIGIN, serveWorkerFrame } from "../../src/application/worker_frame";

afterEach(() => {
  document.body.replaceChildren();
  vi.unstubAllGlobals();
});

describe("application worker handle", () => {
  it("loads the worker page from the package's own host and talks to that origin only", () => {
    const worker = createApplicationWorker("acme.notes");
    const frame = document.querySelector<HTMLIFrameElement>("iframe.application-worker-frame")!;
    expect(frame.getAttribute("src")).toBe("vantrel-ui://acme.notes/sdk/application-worker.html");
    expect(frame.getAttribute("sandbox")).toBe(WORKER_FRAME_SANDBOX);
    expect(frame.hidden).toBe(true);

    const postMessage = vi.spyOn(frame.contentWindow!, "postMessage").mockImplementation(() => {});
    worker.postMessage({ type: "activate" });
    expect(postMessage).not.toHaveBeenCalled();
    frame.dispatchEvent(new Event("load"));
    frame.dispatchEvent(new Event("load"));
    worker.postMessage({ type: "deactivate" });
    // The connection once, then what the host posted, in order, each to the package's origin.
    expect(postMessage.mock.calls).toEqual([
      [{ type: "vantrel.worker.connect", applicationId: "acme.notes" }, "vantrel-ui://acme.notes"],
      [{ type: "activate" }, "vantrel-ui://acme.notes"],
      [{ type: "deactivate" }, "vantrel-ui://acme.notes"],
    ]);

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
    const deliver = (origin: string, source: unknown, data: unknown) => {
      for (const listener of [...listeners]) listener({ origin, source, data } as unknown as MessageEvent);
    };
    return { parent, deliver, toParent };
  }

  it("starts the worker for the main page only, once, and relays for the main page only", () => {
    FakeWorker.started = [];
    vi.stubGlobal("Worker", FakeWorker);
    const { parent, deliver, toParent } = page();
    const connect = { type: "vantrel.worker.connect", applicationId: "acme.notes" };

    // Another package's page (or anything but the main page as this frame's parent) is ignored.
    deliver("vantrel-ui://acme.evil", parent, connect);
    deliver(MAIN_PAGE_ORIGIN, {}, connect);
    deliver(MAIN_PAGE_ORIGIN, parent, { type: "other" });
    expect(FakeWorker.started).toHaveLength(0);

    // A second connection starts nothing: it is only another message for the worker.
    deliver(MAIN_PAGE_ORIGIN, parent, connect);
    deliver(MAIN_PAGE_ORIGIN, parent, connect);
    expect(FakeWorker.started).toHaveLength(1);
    const [worker] = FakeWorker.started;
    expect(worker.url).toBe("/sdk/application-worker.js");
    expect(worker.options).toEqual({ type: "module", name: "vantrel:acme.notes" });

    // Once connected, the main page's messages reach the worker; no one else's do.
    deliver(MAIN_PAGE_ORIGIN, parent, { type: "activate" });
    deliver("vantrel-ui://acme.evil", parent, { type: "view-message", message: "steal" });
    deliver(MAIN_PAGE_ORIGIN, {}, { type: "view-message", message: "steal" });
    expect(worker.posted).toEqual([connect, { type: "activate" }]);

    // The worker's messages and failures go to the main page's origin only.
    worker.dispatchEvent(new MessageEvent("message", { data: { type: "activated" } }));
    worker.dispatchEvent(new ErrorEvent("error", { message: "Uncaught Error: x" }));
    expect(toParent).toEqual([
      [{ kind: "message", data: { type: "activated" } }, MAIN_PAGE_ORIGIN],
      [{ kind: "error", message: "Uncaught Error: x" }, MAIN_PAGE_ORIGIN],
    ]);
  });
});
