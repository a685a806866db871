// The application worker's side of the host protocol, driven through its message handler with
// the posted messages captured and the modules it imports supplied by the test.
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { ApplicationContext } from "../../src/application/worker/context";
import { createWorkerMessageHandler, missingActivateText } from "../../src/application/worker/message_handler";
import type { HostToWorkerMessage, WorkerToHostMessage } from "../../src/application/worker/messages";

const mainUrl = "vantrel-ui://localhost/demo/dist/main.js";
const runtimeUrl = "vantrel-ui://localhost/sdk/runtime.js";
const activateMessage: HostToWorkerMessage = {
  type: "activate",
  application: { id: "demo", name: "Demo", publisher: "Acme", version: "1.2.0" },
  platform: { version: "3.0.0" },
  mainUrl,
};

interface Harness {
  posted: WorkerToHostMessage[];
  handle(message: HostToWorkerMessage): Promise<void>;
  runtime: { initializeRuntime: ReturnType<typeof vi.fn>; dispatchHostEvent: ReturnType<typeof vi.fn> };
  imported: string[];
  context(): ApplicationContext;
}

function harness(main: Record<string, unknown>): Harness {
  const posted: WorkerToHostMessage[] = [];
  const imported: string[] = [];
  const runtime = { initializeRuntime: vi.fn(), dispatchHostEvent: vi.fn() };
  let context: ApplicationContext | undefined;
  const activate = main.activate;
  const module =
    typeof activate === "function"
      ? { ...main, activate: (given: ApplicationContext) => ((context = given), activate(given)) }
      : main;
  const handle = createWorkerMessageHandler(
    (message) => posted.push(message),
    async (url) => {
      imported.push(url);
      if (url === runtimeUrl) return runtime;
      if (url === mainUrl) return module;
      throw new TypeError(`no module at ${url}`);
    },
  );
  return { posted, handle, runtime, imported, context: () => context! };
}

async function activated(main: Record<string, unknown> = { activate: () => {} }): Promise<Harness> {
  const worker = harness(main);
  await worker.handle(activateMessage);
  expect(worker.posted).toEqual([{ type: "activated" }]);
  worker.posted.length = 0;
  return worker;
}

describe("activation", () => {
  it("initialises the package's SDK runtime with the host-request function, then activates", async () => {
    const worker = await activated();
    expect(worker.imported).toEqual([runtimeUrl, mainUrl]);
    const context = worker.context();
    expect(worker.runtime.initializeRuntime).toHaveBeenCalledExactlyOnceWith(context.host.request);
    expect(context.application).toEqual(activateMessage.type === "activate" && activateMessage.application);
    expect(context.platform).toEqual({ version: "3.0.0" });
    for (const part of [context, context.application, context.platform, context.commands, context.host, context.storage, context.log, context.tabs, context.views])
      expect(Object.isFrozen(part)).toBe(true);
  });

  it.each([
    ["no activate export", { deactivate: () => {} }, missingActivateText],
    ["activate that is not a function", { activate: "yes" }, "main.js must export an activate(context) function"],
    ["activate that throws", { activate: () => { throw new Error("no config"); } }, "no config"],
    ["activate that rejects with a non-Error", { activate: async () => Promise.reject("boom") }, "boom"],
  ])("%s posts an activation error", async (_label, main, message) => {
    const worker = harness(main);
    await worker.handle(activateMessage);
    expect(worker.posted).toHaveLength(1);
    const [error] = worker.posted as Extract<WorkerToHostMessage, { type: "activation-error" }>[];
    expect([error.type, error.message]).toEqual(["activation-error", message]);
    expect(error.stack).toContain(message);
  });

  it("reports a main script that cannot be imported", async () => {
    const worker = harness({ activate: () => {} });
    await worker.handle({ ...activateMessage, mainUrl: "vantrel-ui://localhost/other/main.js" } as HostToWorkerMessage);
    expect(worker.posted).toMatchObject([{ type: "activation-error", message: "no module at vantrel-ui://localhost/other/main.js" }]);
  });
});

describe("deactivation", () => {
  it.each([
    ["without a hook", {}, [{ type: "deactivated" }]],
    ["with a hook that succeeds", { deactivate: async () => {} }, [{ type: "deactivated" }]],
    ["with a hook that fails", { deactivate: () => { throw new Error("busy"); } }, [{ type: "deactivated", error: "busy" }]],
  ])("%s", async (_label, hooks, expected) => {
    const deactivate = "deactivate" in hooks ? vi.fn(hooks.deactivate) : undefined;
    const worker = await activated({ activate: () => {}, ...(deactivate ? { deactivate } : {}) });
    await worker.handle({ type: "deactivate" });
    expect(worker.posted).toEqual(expected);
    if (deactivate) expect(deactivate).toHaveBeenCalledExactlyOnceWith(worker.context());
  });
});

describe("commands", () => {
  it("refuses a second registration until the first is disposed", async () => {
    const worker = await activated();
    const { commands } = worker.context();
    const first = vi.fn();
    const registration = commands.register("demo.sync", first);
    expect(() => commands.register("demo.sync", () => {})).toThrow(new Error("command is already registered: demo.sync"));
    registration.dispose();
    const second = vi.fn();
    commands.register("demo.sync", second);
    registration.dispose();

    await worker.handle({ type: "command-execute", command: "demo.sync" });
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledOnce();
    expect(worker.posted).toEqual([]);
  });

  it("logs unknown and failing commands as errors", async () => {
    const worker = await activated();
    worker.context().commands.register("demo.fail", async () => Promise.reject("offline"));
    await worker.handle({ type: "command-execute", command: "demo.none" });
    await worker.handle({ type: "command-execute", command: "demo.fail" });
    expect(worker.posted).toEqual([
      { type: "log", level: "error", message: "command is not registered: demo.none" },
      { type: "log", level: "error", message: "command failed: demo.fail offline" },
    ]);
  });
});

describe("tab close questions", () => {
  const ask = (worker: Harness, requestId: string, tabId = "editor") =>
    worker.handle({ type: "tab-before-close", requestId, tabId });

  it.each([
    ["no handler", undefined, { allowed: true }],
    ["true", () => true, { allowed: true }],
    ["a truthy value other than true", async () => "yes", { allowed: false }],
    ["nothing", () => undefined, { allowed: false }],
    ["a failure", () => { throw new Error("unsaved changes"); }, { allowed: false, error: "unsaved changes" }],
  ])("a handler answering %s", async (_label, handler, answer) => {
    const worker = await activated();
    if (handler) worker.context().tabs.onBeforeClose("editor", handler);
    await ask(worker, "r1");
    expect(worker.posted).toEqual([{ type: "tab-before-close-response", requestId: "r1", ...answer }]);
  });

  it("drops a handler that allowed closing, keeps one that refused, and forgets it on close", async () => {
    const worker = await activated();
    const { tabs } = worker.context();
    const refusing = vi.fn(() => false);
    tabs.onBeforeClose("a", refusing);
    tabs.onBeforeClose("b", () => true);
    tabs.onBeforeClose("c", refusing);
    await ask(worker, "1", "a");
    await ask(worker, "2", "a");
    await ask(worker, "3", "b");
    await ask(worker, "4", "b");
    tabs.close("c");
    await ask(worker, "5", "c");
    expect(refusing.mock.calls).toEqual([["a"], ["a"]]);
    expect(worker.posted.map((message) => ("allowed" in message ? message.allowed : message.type))).toEqual([
      false, false, true, true, "tab-close", true,
    ]);
  });

  it("checks the tab id, then the handler", async () => {
    const { tabs } = (await activated()).context();
    expect(() => tabs.onBeforeClose(" ", "x")).toThrow(new Error("tab id cannot be empty"));
    expect(() => tabs.onBeforeClose("t", "x")).toThrow(new TypeError("tabs.onBeforeClose requires a handler"));
  });
});

describe("view requests", () => {
  const request = (method: string, payload?: unknown): HostToWorkerMessage => ({
    type: "view-message",
    viewId: "list",
    viewInstanceId: "instance-1",
    state: {},
    message: { type: "request", requestId: "q1", method, payload },
  });

  it.each([
    ["an unknown method", "items.missing", { error: "unknown view method: items.missing" }],
    ["a handler's result", "items.count", { result: 3 }],
    ["a handler's failure", "items.fail", { error: "denied" }],
  ])("answers %s on the same view instance", async (_label, method, answer) => {
    const worker = await activated();
    const { views } = worker.context();
    views.handle("items.count", async (payload) => (payload as number[]).length);
    views.handle("items.fail", () => { throw new Error("denied"); });
    await worker.handle(request(method, [1, 2, 3]));
    expect(worker.posted).toEqual([
      { type: "view-message", viewId: "list", viewInstanceId: "instance-1", message: { type: "response", requestId: "q1", ...answer } },
    ]);
  });

  it("ignores other view messages and refuses a second handler for a method", async () => {
    const worker = await activated();
    worker.context().views.handle("m", () => 1);
    expect(() => worker.context().views.handle("m", () => 2)).toThrow(new Error("view handler is already registered: m"));
    await worker.handle({ type: "view-message", viewId: "list", viewInstanceId: "i", state: {}, message: { type: "ready" } });
    expect(worker.posted).toEqual([]);
  });
});

describe("host requests and events", () => {
  it("settles each pending request by its id", async () => {
    const worker = await activated();
    const { host, storage } = worker.context();
    const read = storage.read("token");
    const write = host.request("fs.writeText", { path: "a" });
    const [first, second] = worker.posted as Extract<WorkerToHostMessage, { type: "host-request" }>[];
    expect([first.method, first.payload, second.method]).toEqual(["storage.read", { key: "token" }, "fs.writeText"]);
    expect(first.requestId).not.toBe(second.requestId);

    await worker.handle({ type: "host-response", requestId: "unknown", result: 1 });
    await worker.handle({ type: "host-response", requestId: second.requestId, error: "permission denied" });
    await worker.handle({ type: "host-response", requestId: first.requestId, result: "abc" });
    await expect(read).resolves.toBe("abc");
    await expect(write).rejects.toThrow(new Error("permission denied"));

    storage.write("token", "x");
    expect(worker.posted[2]).toMatchObject({ type: "host-request", method: "storage.write", payload: { key: "token", value: "x" } });
  });

  it("passes host events to the runtime's dispatcher under their SDK names", async () => {
    const worker = await activated();
    const tray: HostToWorkerMessage = { type: "tray-event", itemId: "sync" };
    const output: HostToWorkerMessage = { type: "process-event", processId: 4, kind: "stdout", data: [1], code: null, message: "" };
    await worker.handle({ type: "window-closed", windowId: "application-1" });
    await worker.handle(tray);
    await worker.handle(output);
    expect(worker.runtime.dispatchHostEvent.mock.calls).toEqual([
      ["window-closed", { windowId: "application-1" }],
      ["tray", tray],
      ["process", output],
    ]);
  });
});

describe("context messages", () => {
  let worker: Harness;
  beforeEach(async () => {
    worker = await activated();
  });

  it("formats log values and posts tab and view messages", () => {
    const { log, tabs, views } = worker.context();
    const bare = new Error("plain");
    bare.stack = undefined;
    const withStack = new TypeError("typed");
    // As WebKit writes a stack: the frames alone, without the error's line.
    const framesOnly = new RangeError("out of range");
    framesOnly.stack = "check@vantrel-ui://localhost/app/main.js:4:11\nactivate@vantrel-ui://localhost/app/main.js:9:3";
    const cyclic: Record<string, unknown> = {};
    cyclic.self = cyclic;
    log.info("text", 1, { a: [true] }, null, undefined, bare, cyclic, 2n);
    log.error(withStack);
    log.error(framesOnly);
    tabs.open({ id: "t", title: "T" });
    views.emit("changed", { n: 1 }, "list");
    views.setTitle("list", "Items");
    views.setContainerTitle("side", "Demo");

    expect(worker.posted).toEqual([
      { type: "log", level: "info", message: 'text 1 {"a":[true]} null undefined Error: plain [object Object] 2' },
      { type: "log", level: "error", message: withStack.stack },
      { type: "log", level: "error", message: `RangeError: out of range\n${framesOnly.stack}` },
      { type: "tab-open", tab: { id: "t", title: "T" } },
      { type: "view-message", viewId: "list", message: { type: "event", event: "changed", payload: { n: 1 } } },
      { type: "view-title", viewId: "list", title: "Items" },
      { type: "view-container-title", containerId: "side", title: "Demo" },
    ]);
  });
});
