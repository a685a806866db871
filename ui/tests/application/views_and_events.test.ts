// What passes between the host, its workers and the rest of the main window: view ports, the
// theme, native events, commands, tabs and the worker's own messages.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ApplicationHost } from "../../src/application/application_host";
import type { ViewTheme } from "../../src/application/host_types";
import { settle } from "../fake_vantrel";
import { APP_ID, HostHarness, manifest, recordingEvents, until } from "./host_harness";

const PAGE = "vantrel-ui://acme.notes/acme.notes/views/list.html";

let harness: HostHarness;
let shownOrigin: string | undefined;
beforeEach(() => {
  shownOrigin = "vantrel-ui://acme.notes";
  harness = new HostHarness({ frameOrigin: () => shownOrigin });
});
afterEach(() => harness.close());

// A frame whose window records what is posted to it.
function viewFrame(src = PAGE) {
  const postMessage = vi.fn();
  const frame = { src, contentWindow: { postMessage } } as unknown as HTMLIFrameElement;
  return { frame, postMessage };
}

// The view's side of a connection: its port and what arrives on it.
class ViewPage {
  readonly received: Record<string, unknown>[] = [];
  constructor(readonly port: MessagePort) {
    port.addEventListener("message", (event) => this.received.push(event.data));
    port.start();
  }
  async next(count = 1): Promise<Record<string, unknown>[]> {
    await until(() => this.received.length >= count, "a message on the view port");
    return this.received;
  }
}

const pages: ViewPage[] = [];
afterEach(() => {
  for (const page of pages.splice(0)) page.port.close();
});

function connect(viewId = "list", state: unknown = { tabId: "t" }, src = PAGE) {
  const { frame, postMessage } = viewFrame(src);
  const disconnect = harness.host.connectView(APP_ID, viewId, frame, state);
  const [message, origin, transfer] = postMessage.mock.calls[0];
  const page = new ViewPage(transfer[0]);
  pages.push(page);
  return { disconnect, message, origin, page };
}

describe("view connection", () => {
  it("hands the view a port at the origin of its page", async () => {
    const worker = await harness.activated();
    const theme: ViewTheme = { mode: "light", variables: { "--vantrel-accent": "#0af" } };
    harness.host.setTheme(theme);

    const { message, origin, page } = connect("list", { tabId: "t" });

    expect(origin).toBe("vantrel-ui://acme.notes");
    expect(message).toEqual({
      type: "vantrel.view.connect",
      applicationId: APP_ID,
      viewId: "list",
      viewInstanceId: expect.stringMatching(/^[0-9a-f-]{36}$/),
      state: { tabId: "t" },
      theme,
    });
    page.port.postMessage({ type: "request", requestId: "q", method: "load", payload: 1 });
    await until(() => worker.postedOfType("view-message").length > 0, "the forwarded view message");
    expect(worker.postedOfType("view-message")).toEqual([
      {
        type: "view-message",
        viewId: "list",
        viewInstanceId: message.viewInstanceId,
        state: { tabId: "t" },
        message: { type: "request", requestId: "q", method: "load", payload: 1 },
      },
    ]);
  });

  it.each([
    ["https://example.com:8443/app/view.html", "https://example.com:8443"],
    ["asset://acme.notes/%2Fhome%2Fu%2Fview.html", "asset://acme.notes"],
  ])("posts to a page at %s only at %s", async (src, origin) => {
    shownOrigin = origin;
    await harness.activated();
    expect(connect("list", {}, src).origin).toBe(origin);
  });

  it.each([
    ["has navigated elsewhere", PAGE, "https://evil.example", "its frame left vantrel-ui://acme.notes"],
    ["is not at a view page address", "about:blank", "null", "about:blank is not a view page address"],
    [
      "shows a page of another package",
      "vantrel-ui://acme.todo/acme.todo/list.html",
      "vantrel-ui://acme.todo",
      "vantrel-ui://acme.todo/acme.todo/list.html is not a view page address",
    ],
  ])("leaves a frame that %s unconnected and says so", async (_, src, shown, reason) => {
    shownOrigin = shown;
    await harness.activated();
    const { frame, postMessage } = viewFrame(src);

    const disconnect = harness.host.connectView(APP_ID, "list", frame, {});
    disconnect();

    expect(postMessage).not.toHaveBeenCalled();
    expect(harness.events.onError).toHaveBeenCalledWith(
      APP_ID,
      `[application:acme.notes] view list was not connected: ${reason}`,
    );
  });

  it("reads the page origin of a frame it may read", async () => {
    harness.close();
    harness = new HostHarness();
    await harness.activated();
    const frame = document.createElement("iframe");
    frame.src = "about:blank";
    document.body.append(frame);
    frame.setAttribute("src", PAGE);
    const postMessage = vi.spyOn(frame.contentWindow!, "postMessage");

    harness.host.connectView(APP_ID, "list", frame, {});

    expect(postMessage).not.toHaveBeenCalled();
    expect(harness.events.onError).toHaveBeenCalledWith(
      APP_ID,
      "[application:acme.notes] view list was not connected: its frame left vantrel-ui://acme.notes",
    );
    frame.remove();
  });

  it("needs a runtime and a frame window", async () => {
    expect(() => harness.host.connectView(APP_ID, "list", viewFrame().frame, {})).toThrow(
      "application runtime is not available: acme.notes",
    );
    await harness.activated();
    const windowless = { src: PAGE, contentWindow: null } as unknown as HTMLIFrameElement;
    expect(() => harness.host.connectView(APP_ID, "list", windowless, {})).toThrow(
      "application runtime is not available: acme.notes",
    );
  });

  it("closes the port when disconnected and when the runtime stops", async () => {
    const worker = await harness.activated();
    const first = connect("list");
    const second = connect("detail");

    first.disconnect();
    expect(await first.page.next()).toEqual([{ type: "closed", error: "View disconnected" }]);

    worker.fail("crashed");
    expect(await second.page.next()).toEqual([{ type: "closed", error: "[application:acme.notes] crashed" }]);
  });

  it("answers view requests at once while the application is being stopped", async () => {
    const worker = await harness.activated();
    const { page } = connect();
    await harness.stopping();

    page.port.postMessage({ type: "ready" });
    page.port.postMessage({ type: "request", requestId: "q", method: "load" });

    expect(await page.next()).toEqual([{ type: "response", requestId: "q", error: "Application is stopping" }]);
    expect(worker.postedOfType("view-message")).toEqual([]);
  });
});

describe("view messages of the worker", () => {
  async function threeViews() {
    const worker = await harness.activated();
    const views = [connect("list"), connect("list"), connect("detail")];
    return { worker, views };
  }

  it.each([
    ["one instance", (ids: string[]) => ({ viewInstanceId: ids[1], viewId: "detail" }), [false, true, false]],
    ["the instances of one view", () => ({ viewId: "list" }), [true, true, false]],
    ["every view for an empty view id", () => ({ viewId: "" }), [true, true, true]],
    ["every view without a view id", () => ({}), [true, true, true]],
    ["no view for an unknown instance", () => ({ viewInstanceId: "gone", viewId: "" }), [false, false, false]],
  ])("reach %s", async (_, address, reached) => {
    const { worker, views } = await threeViews();
    const ids = views.map((view) => view.message.viewInstanceId as string);

    worker.send({ type: "view-message", ...address(ids), message: { type: "event", event: "e" } });
    // A marker sent to all afterwards: once it has arrived, the routed message would have too.
    worker.send({ type: "view-message", viewId: "", message: { type: "event", event: "marker" } });
    await Promise.all(views.map((view) => view.page.next()));
    await until(() => views.every((view) => view.page.received.some((m) => m.event === "marker")), "the marker");

    expect(views.map((view) => view.page.received.some((m) => m.event === "e"))).toEqual(reached);
  });
});

describe("theme", () => {
  it("reaches every connected view and the application windows", async () => {
    await harness.activated();
    await harness.activated(manifest({ id: "acme.other" }));
    const views = [connect("list"), connect("detail")];
    const theme: ViewTheme = { mode: "light", variables: { "--vantrel-background": "#fff" } };

    harness.host.setTheme(theme);

    expect(harness.vantrel.invoked("application_window_set_theme")).toEqual([{ theme }]);
    for (const view of views) expect(await view.page.next()).toEqual([{ type: "theme", theme }]);
  });

  it("writes a failure to update the windows to the console only", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    harness.vantrel.reply("application_window_set_theme", () => Promise.reject("no windows"));
    await harness.activated();
    const { page } = connect();

    harness.host.setTheme({ mode: "dark", variables: {} });

    expect(await page.next()).toEqual([{ type: "theme", theme: { mode: "dark", variables: {} } }]);
    await until(() => error.mock.calls.length > 0, "the console message");
    expect(error.mock.calls[0][0]).toBe("Could not update application window themes");
  });
});

describe("native events", () => {
  it.each([
    [
      "application://process",
      { processId: "p1", kind: "exit", data: null, code: 0, message: "done" },
      { type: "process-event", processId: "p1", kind: "exit", data: null, code: 0, message: "done" },
    ],
    ["application://tray", { itemId: "open" }, { type: "tray-event", itemId: "open" }],
    ["application://window-closed", { windowId: "w1" }, { type: "window-closed", windowId: "w1" }],
  ])("%s reaches the worker of its application", async (name, fields, posted) => {
    harness.host.start();
    const worker = await harness.activated();
    const other = await harness.activated(manifest({ id: "acme.other" }));
    await until(() => harness.vantrel.listeners.size === 3, "the subscriptions");

    harness.vantrel.emit(name, { applicationId: APP_ID, ...fields });
    harness.vantrel.emit(name, { applicationId: "acme.stopped", ...fields });
    harness.vantrel.emit(name, null);

    expect(worker.posted.filter((message) => message.type === posted.type)).toEqual([posted]);
    expect(other.posted.filter((message) => message.type === posted.type)).toEqual([]);
  });

  it("are subscribed to once", async () => {
    harness.host.start();
    harness.host.start();
    await until(() => harness.vantrel.listeners.size === 3, "the subscriptions");
    expect([...harness.vantrel.listeners.values()].map((handlers) => handlers.length)).toEqual([1, 1, 1]);
  });
});

describe("commands", () => {
  it("run in the worker, not while the application is being stopped, and need a runtime", async () => {
    expect(() => harness.host.executeCommand(APP_ID, "notes.guide")).toThrow(
      "application runtime is not available: acme.notes",
    );
    const worker = await harness.activated();
    harness.host.executeCommand(APP_ID, "notes.undeclared");
    await harness.stopping();
    harness.host.executeCommand(APP_ID, "notes.guide");

    expect(worker.postedOfType("command-execute")).toEqual([{ type: "command-execute", command: "notes.undeclared" }]);
  });
});

describe("tab close", () => {
  async function ask(answer: Record<string, unknown>) {
    const worker = await harness.activated();
    const allowed = harness.host.requestTabClose(APP_ID, "editor");
    await until(() => worker.postedOfType("tab-before-close").length > 0, "the question");
    const [question] = worker.postedOfType("tab-before-close");
    expect(question).toEqual({ type: "tab-before-close", requestId: expect.stringMatching(/^[0-9a-f-]{36}$/), tabId: "editor" });
    worker.send({ type: "tab-before-close-response", requestId: "other", allowed: false });
    worker.send({ type: "tab-before-close-response", requestId: question.requestId, ...answer });
    return allowed;
  }

  it.each([
    [{ allowed: true }, true],
    [{ allowed: false }, false],
    [{ allowed: "yes" }, false],
    [{ allowed: true, error: "Error: unsaved" }, false],
  ])("answers the worker's %j as %s", async (answer, allowed) => {
    expect(await ask(answer)).toBe(allowed);
  });

  it("reports a failed before-close handler", async () => {
    await ask({ allowed: false, error: "Error: unsaved" });
    expect(harness.events.onError).toHaveBeenCalledWith(
      APP_ID,
      "[application:acme.notes] before-close handler failed: Error: unsaved",
    );
  });

  it("allows the tab of an application without runtime", async () => {
    expect(await harness.host.requestTabClose(APP_ID, "editor")).toBe(true);
  });

  it("keeps the tab while the application is being stopped", async () => {
    await harness.activated();
    await harness.stopping();
    expect(await harness.host.requestTabClose(APP_ID, "editor")).toBe(false);
  });

  it("keeps the tab when the activation fails or the runtime stops before the answer", async () => {
    const activation = harness.host.activate(manifest());
    activation.catch(() => {});
    const failed = harness.host.requestTabClose(APP_ID, "editor");
    await until(() => harness.worker.postedOfType("activate").length > 0, "the activate message");
    harness.worker.send({ type: "activation-error", message: "bad" });
    expect(await failed).toBe(false);

    const worker = await harness.activated();
    const pending = harness.host.requestTabClose(APP_ID, "editor");
    await until(() => worker.postedOfType("tab-before-close").length > 0, "the question");
    worker.fail("crashed");
    expect(await pending).toBe(false);
  });

  it("reports a question that cannot be posted", async () => {
    const worker = await harness.activated();
    vi.spyOn(worker, "postMessage").mockImplementation(() => {
      throw new Error("DataCloneError");
    });
    expect(await harness.host.requestTabClose(APP_ID, "editor")).toBe(false);
    expect(harness.events.onError).toHaveBeenCalledWith(
      APP_ID,
      "[application:acme.notes] could not check tab close: DataCloneError",
    );
  });
});

describe("worker messages", () => {
  it("reach the shell through its callbacks", async () => {
    const worker = await harness.activated();
    const tab = { id: "editor", title: "Editor", entry: "./editor.html", viewId: "editor" };
    worker.send({ type: "log", level: "info", message: "ready" });
    worker.send({ type: "log", level: "error", message: "disk full" });
    worker.send({ type: "tab-open", tab });
    worker.send({ type: "tab-close", tabId: "editor" });
    worker.send({ type: "view-title", viewId: "list", title: "Notes (3)" });
    worker.send({ type: "view-container-title", containerId: "notes", title: "All notes" });
    worker.send({ type: "something-new" });
    worker.send({ type: "deactivated" });

    const { events } = harness;
    expect(events.onLog).toHaveBeenLastCalledWith(APP_ID, "[application:acme.notes] ready");
    expect(events.onError).toHaveBeenCalledWith(APP_ID, "[application:acme.notes] disk full");
    expect(events.onOpenTab).toHaveBeenCalledWith(APP_ID, tab);
    expect(events.onCloseTab).toHaveBeenCalledWith(APP_ID, "editor");
    expect(events.onSetViewTitle).toHaveBeenCalledWith(APP_ID, "list", "Notes (3)");
    expect(events.onSetViewContainerTitle).toHaveBeenCalledWith(APP_ID, "notes", "All notes");
    expect(worker.terminated).toBe(false);
  });

  it("that change the shell are dropped while the application is being stopped", async () => {
    const worker = await harness.activated();
    const { page } = connect();
    await harness.stopping();
    worker.send({ type: "tab-open", tab: { id: "editor" } });
    worker.send({ type: "view-title", viewId: "list", title: "t" });
    worker.send({ type: "view-container-title", containerId: "notes", title: "t" });
    worker.send({ type: "view-message", viewId: "", message: { type: "event" } });
    worker.send({ type: "tab-close", tabId: "editor" });
    await settle();

    const { events } = harness;
    expect([events.onOpenTab, events.onSetViewTitle, events.onSetViewContainerTitle].map((f) => f.mock.calls.length)).toEqual([0, 0, 0]);
    expect(page.received).toEqual([]);
    expect(events.onCloseTab).toHaveBeenCalledWith(APP_ID, "editor");
  });
});

describe("a host outside the shell", () => {
  it("starts and stops without the page interface", async () => {
    harness.close();
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const host = new ApplicationHost(recordingEvents());
    host.start();
    host.setTheme({ mode: "dark", variables: {} });
    host.dispose();
    await until(() => error.mock.calls.length > 0, "the console message");
  });
});
