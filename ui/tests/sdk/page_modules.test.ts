// The page modules: the theme that follows the main window, the Codicon icons, and the view
// connection to the application's worker.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import * as icons from "../../src/sdk/icons";
import { MAIN_PAGE_ORIGIN } from "../../src/sdk/internal/main_page";
import { applyTheme } from "../../src/sdk/theme";
import { connectView, view, type ViewConnection } from "../../src/sdk/view-api";
import { FakePort, postToPage } from "./fake_port";

const root = document.documentElement;
const dark = { mode: "dark", variables: { "--vantrel-foreground": "#eee" } };

function connectMessage(fields: Record<string, unknown> = {}) {
  return { type: "vantrel.view.connect", applicationId: "app", viewId: "list", viewInstanceId: "i1", state: { page: 2 }, theme: dark, ...fields };
}

// Senders of a connect that are not the main page as this page's parent: another package's page
// that frames this one, a look-alike of the main page's origin, and the main page's origin from
// a window that is not the parent.
const foreignSenders: [string, Window | null, string][] = [
  ["another package's page as the parent", window.parent, "vantrel-ui://dev.hostile"],
  ["a look-alike origin as the parent", window.parent, `${MAIN_PAGE_ORIGIN}.evil`],
  ["an unknown origin as the parent", window.parent, ""],
  ["the main page's origin from another window", null, MAIN_PAGE_ORIGIN],
];

function resetRoot(): void {
  root.removeAttribute("data-theme");
  root.removeAttribute("style");
}

describe("theme", () => {
  beforeEach(resetRoot);

  it("sets the mode and the custom properties that are strings", () => {
    applyTheme({ mode: "light", variables: { "--vantrel-accent": "#123456", color: "red", "--vantrel-muted": 5 } });
    expect(root.dataset.theme).toBe("light");
    expect(root.style.colorScheme).toBe("light");
    expect(root.style.getPropertyValue("--vantrel-accent")).toBe("#123456");
    expect(root.style.getPropertyValue("color")).toBe("");
    expect(root.style.getPropertyValue("--vantrel-muted")).toBe("");
  });

  it.each([null, {}, { mode: "Dark", variables: { "--x": "1" } }])("ignores %j", (theme) => {
    applyTheme(theme);
    expect(root.hasAttribute("data-theme")).toBe(false);
    expect(root.getAttribute("style")).toBeNull();
  });

  it.each(foreignSenders)("ignores a connect from %s", (_label, source, origin) => {
    const port = new FakePort();
    postToPage(connectMessage(), port, source, origin);
    expect(root.hasAttribute("data-theme")).toBe(false);
    expect(port.started).toBe(0);
  });

  it("acts only on the parent's connect message and follows each port once", () => {
    const port = new FakePort();
    postToPage(connectMessage({ theme: { mode: "light", variables: {} } }), port, null);
    postToPage({ type: "vantrel.view.other", theme: dark }, port);
    expect(root.hasAttribute("data-theme")).toBe(false);

    postToPage(connectMessage(), port);
    postToPage(connectMessage(), port);
    expect(root.dataset.theme).toBe("dark");
    expect(port.started).toBe(1);

    const setProperty = vi.spyOn(root.style, "setProperty");
    port.deliver({ type: "theme", theme: { mode: "light", variables: { "--vantrel-foreground": "#111" } } });
    expect(root.dataset.theme).toBe("light");
    expect(setProperty).toHaveBeenCalledTimes(1);
  });
});

describe("icons", () => {
  it("creates a hidden Codicon span and puts it into an element", () => {
    const icon = icons.create("debug-alt-2");
    expect([icon.tagName, icon.className, icon.getAttribute("aria-hidden")]).toEqual(["SPAN", "codicon codicon-debug-alt-2", "true"]);

    const holder = document.createElement("div");
    holder.append("old", document.createElement("b"));
    icons.icons.set(holder, "trash");
    expect(holder.innerHTML).toBe('<span class="codicon codicon-trash" aria-hidden="true"></span>');
  });

  it.each(["", "Trash", "trash icon", "a_b", "x\n", 5, undefined])("refuses the name %j", (name) => {
    expect(() => icons.create(name)).toThrow(new TypeError("icons require a valid Codicon name"));
  });

  it("refuses a non-element and keeps the children on a bad name", () => {
    expect(() => icons.set({}, "trash")).toThrow(new TypeError("icons.set requires an Element"));
    const holder = document.createElement("div");
    holder.textContent = "kept";
    expect(() => icons.set(holder, "Bad")).toThrow(TypeError);
    expect(holder.textContent).toBe("kept");
  });
});

describe("view connection", () => {
  let port: FakePort;
  let connection: ViewConnection;

  async function connected(): Promise<ViewConnection> {
    const pending = connectView("app", "list");
    postToPage(connectMessage(), port);
    return pending;
  }

  beforeEach(async () => {
    resetRoot();
    port = new FakePort();
    connection = await connected();
  });

  afterEach(() => port.deliver({ type: "closed", error: "test over" }));

  it("waits for its own view, takes the theme and the frozen state, and says it is ready", async () => {
    const other = new FakePort();
    const pending = view.connect("app", "details");
    let settled = false;
    void pending.then(() => (settled = true));
    postToPage(connectMessage(), other);
    postToPage(connectMessage({ viewId: "details", applicationId: "other" }), other);
    postToPage(connectMessage({ viewId: "details" }), other, null);
    postToPage(connectMessage({ viewId: "details" }));
    await Promise.resolve();
    expect(settled).toBe(false);

    postToPage(connectMessage({ viewId: "details", state: undefined }), other);
    const details = await pending;
    expect(details.state).toEqual({});
    expect(Object.isFrozen(details.state)).toBe(true);
    expect(other.posted).toEqual([{ type: "ready" }]);

    expect(connection.state).toEqual({ page: 2 });
    expect(Object.isFrozen(connection)).toBe(true);
    expect(root.dataset.theme).toBe("dark");
  });

  it.each(foreignSenders)("takes no connect, port or theme from %s", async (_label, source, origin) => {
    const forged = new FakePort();
    const pending = view.connect("app", "details");
    let settled = false;
    void pending.then(() => (settled = true));
    postToPage(connectMessage({ viewId: "details", theme: { mode: "light", variables: {} } }), forged, source, origin);
    await Promise.resolve();
    expect(settled).toBe(false);
    expect(forged.posted).toEqual([]);
    expect(forged.started).toBe(0);
    expect(root.dataset.theme).toBe("dark");

    const own = new FakePort();
    postToPage(connectMessage({ viewId: "details" }), own);
    await pending;
    expect(own.posted).toEqual([{ type: "ready" }]);
  });

  it("matches responses to requests by id and ignores unknown ids", async () => {
    const first = connection.request("items.list", { page: 1 }, { ignored: true });
    const second = connection.request("items.remove", "a");
    const [, listed, removed] = port.posted as { requestId: string; method: string; payload: unknown }[];
    expect([listed.method, listed.payload, removed.method]).toEqual(["items.list", { page: 1 }, "items.remove"]);
    expect(listed.requestId).not.toBe(removed.requestId);

    port.deliver({ type: "response", requestId: "unknown", result: 0 });
    port.deliver({ type: "response", requestId: removed.requestId, error: "not found" });
    port.deliver({ type: "response", requestId: listed.requestId, result: ["x"] });
    await expect(first).resolves.toEqual(["x"]);
    await expect(second).rejects.toThrow(new Error("not found"));
  });

  it("rejects a request whose message cannot be posted, and forgets it", async () => {
    port.failNextPost = new DOMException("could not be cloned", "DataCloneError");
    await expect(connection.request("x", () => {})).rejects.toThrow("could not be cloned");
  });

  it("delivers events to the listeners of their name until removed", () => {
    const seen = vi.fn();
    const remove = connection.on("changed", seen);
    port.deliver({ type: "event", event: "changed", payload: 1 });
    port.deliver({ type: "event", event: "other", payload: 2 });
    remove();
    port.deliver({ type: "event", event: "changed", payload: 3 });
    expect(seen.mock.calls).toEqual([[1]]);
  });

  it("follows theme messages", () => {
    port.deliver({ type: "theme", theme: { mode: "light", variables: {} } });
    expect(root.dataset.theme).toBe("light");
  });

  it.each([
    ["closed without a text", () => port.deliver({ type: "closed", error: "" }), "Application stopped"],
    ["closed with a text", () => port.deliver({ type: "closed", error: "View disconnected" }), "View disconnected"],
    ["an unreadable message", () => port.deliverUnreadable(), "Application sent an unreadable response"],
  ])("%s rejects pending and later requests", async (_label, close, text) => {
    const listener = vi.fn();
    connection.on("changed", listener);
    const pending = connection.request("slow");
    close();
    await expect(pending).rejects.toThrow(new Error(text));
    await expect(connection.request("later")).rejects.toThrow(new Error(text));
    port.deliver({ type: "event", event: "changed", payload: 1 });
    expect(listener).not.toHaveBeenCalled();
    expect(port.closed).toBe(true);
    expect(port.posted).toHaveLength(2);
  });
});
