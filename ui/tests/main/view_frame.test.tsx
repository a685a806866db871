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
