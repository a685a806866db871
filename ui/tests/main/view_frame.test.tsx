import { act } from "react";
import { flushSync } from "react-dom";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cleanUpShells, click, containerButton, flush, manifest, renderShell, shellWith } from "./shell_fixture";

let errors: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  errors = vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(cleanUpShells);

describe("view frames", () => {
  const app = manifest("editor", {
    containers: [{ id: "side", title: "Side", location: "left" }],
    views: [{ id: "tree", title: "Tree", container: "side", entry: "./views/tree #1/index?.html" }],
  });

  it("a left view's frame is sandboxed and connects each document it loads", async () => {
    shellWith([app]);
    const shell = await renderShell();
    await click(containerButton(shell, "Side"));
    const frame = shell.element.querySelector<HTMLIFrameElement>(".left-container iframe")!;

    expect(frame.getAttribute("sandbox")).toBe("allow-forms allow-same-origin allow-scripts");
    expect(frame.getAttribute("src")).toBe("vantrel-ui://editor/editor/views/tree%20%231/index%3F.html");
    expect(frame.title).toBe("Side: Tree");

    await flush(() => void frame.dispatchEvent(new Event("load")));
    await flush(() => void frame.dispatchEvent(new Event("load")));

    expect(shell.host.calls.filter((call) => /connect/.test(call))).toEqual([
      "connectView editor tree",
      "disconnect editor tree",
      "connectView editor tree",
    ]);
    expect(shell.host.connections[1].frame).toBe(frame);
  });

  it("a tab's frame gets the tab's state with its id, and disconnects when the tab closes", async () => {
    shellWith([app]);
    const shell = await renderShell();
    await flush(() =>
      shell.host.events.onOpenTab("editor", { id: "t1", title: "Doc", entry: "views/doc.html", viewId: "doc", state: { path: "/a" } }),
    );
    const frame = shell.element.querySelector<HTMLIFrameElement>(".tab-content--application iframe")!;
    await flush(() => void frame.dispatchEvent(new Event("load")));

    expect(shell.host.connections.map(({ viewId, state }) => ({ viewId, state }))).toEqual([
      { viewId: "doc", state: { path: "/a", tabId: "t1" } },
    ]);

    await flush(() => shell.host.events.onCloseTab("editor", "t1"));
    expect(shell.host.connections[0].connected).toBe(false);
  });

  it("a tab's page loads when the tab is first shown and stays loaded and connected after it is hidden", async () => {
    shellWith([app]);
    const shell = await renderShell();
    await flush(() => {
      shell.host.events.onOpenTab("editor", { id: "a", title: "A", entry: "a.html", viewId: "a" });
      shell.host.events.onOpenTab("editor", { id: "b", title: "B", entry: "b.html", viewId: "b" });
    });
    const frames = () => Array.from(shell.element.querySelectorAll<HTMLIFrameElement>(".tab-content--application iframe"));
    const [first] = frames();
    // A was active only until B opened: its frame is there, empty, and its own load connects nothing.
    expect(frames().map((frame) => frame.getAttribute("src"))).toEqual([null, "vantrel-ui://editor/editor/b.html"]);
    await flush(() => void first.dispatchEvent(new Event("load")));
    expect(shell.host.connections).toEqual([]);

    await click(shell.element.querySelector('.tab-bar [role="tab"][title="A"]'));
    await flush(() => void first.dispatchEvent(new Event("load")));
    await click(shell.element.querySelector('.tab-bar [role="tab"][title="Welcome"]'));

    expect(frames()[0]).toBe(first);
    expect(frames().map((frame) => frame.getAttribute("src"))).toEqual([
      "vantrel-ui://editor/editor/a.html",
      "vantrel-ui://editor/editor/b.html",
    ]);
    expect(shell.host.connections.map(({ viewId, frame, connected }) => ({ viewId, frame, connected }))).toEqual([
      { viewId: "a", frame: first, connected: true },
    ]);
  });

  it("a tab that the next opening covers before it is drawn as shown loads nothing until it is shown again", async () => {
    shellWith([app]);
    const shell = await renderShell();
    // A is drawn active at once; B's opening is in the store, not yet drawn, when A's task runs.
    await act(async () => {
      flushSync(() => shell.host.events.onOpenTab("editor", { id: "a", title: "A", entry: "a.html", viewId: "a" }));
      shell.host.events.onOpenTab("editor", { id: "b", title: "B", entry: "b.html", viewId: "b" });
      await new Promise((resolve) => setTimeout(resolve, 0));
    });
    await flush();

    const sources = Array.from(shell.element.querySelectorAll(".tab-content--application iframe"), (frame) => frame.getAttribute("src"));
    expect(sources).toEqual([null, "vantrel-ui://editor/editor/b.html"]);
    await click(shell.element.querySelector('.tab-bar [role="tab"][title="A"]'));
    expect(shell.element.querySelector(".tab-content--application iframe")!.getAttribute("src")).toBe("vantrel-ui://editor/editor/a.html");
  });

  it("a frame whose application cannot connect stays loaded and the error goes to the console", async () => {
    shellWith([app]);
    const shell = await renderShell();
    const failure = new Error("application runtime is not available: editor");
    shell.host.connectView = () => {
      throw failure;
    };
    await flush(() => shell.host.events.onOpenTab("editor", { id: "t1", title: "Doc", entry: "d.html", viewId: "doc" }));

    await flush(() => void shell.element.querySelector("iframe")!.dispatchEvent(new Event("load")));

    expect(errors).toHaveBeenCalledWith("Could not connect the view", failure);
    expect(shell.element.querySelector("iframe")).not.toBeNull();
  });
});
