import { afterEach, describe, expect, it } from "vitest";
import { cleanUpShells, click, containerButton, flush, manifest, renderShell, shellWith, type RenderedShell } from "./shell_fixture";

afterEach(cleanUpShells);

const activate = (shell: RenderedShell, title: string) => click(shell.element.querySelector(`.tab-bar [role="tab"][title="${title}"]`));

describe("center", () => {
  it("creates Welcome and Settings only while active and keeps application tab contents mounted, showing only the active one", async () => {
    shellWith([manifest("editor")]);
    const shell = await renderShell();
    const welcome = shell.element.querySelector(".welcome-view")!;
    expect(welcome.querySelector('[role="img"]')!.getAttribute("aria-label")).toBe("Vantrel");
    await flush(() => {
      shell.host.events.onOpenTab("editor", { id: "a", title: "A", entry: "a.html", viewId: "a" });
      shell.host.events.onOpenTab("editor", { id: "b", title: "B", entry: "b.html", viewId: "b" });
    });
    const frames = Array.from(shell.element.querySelectorAll("iframe"));
    const shown = () =>
      Array.from(shell.element.querySelectorAll<HTMLElement>(".tab-content--application"), (content) => !content.hidden);

    expect(shell.element.querySelector(".welcome-view")).toBeNull();
    expect(shown()).toEqual([false, true]);
    await activate(shell, "Welcome");
    expect(shell.element.querySelector(".welcome-view")).not.toBe(welcome);
    expect(shown()).toEqual([false, false]);
    await click(containerButton(shell, "Settings"));
    expect(shell.element.querySelector(".welcome-view")).toBeNull();
    expect(shell.element.querySelector(".tab-content--settings")).not.toBeNull();
    await activate(shell, "A");
    expect(shell.element.querySelector(".tab-content--settings")).toBeNull();
    expect(shown()).toEqual([true, false]);

    expect(Array.from(shell.element.querySelectorAll("iframe"))).toEqual(frames);
  });

  it("shows the empty workspace while no tab is active", async () => {
    shellWith([]);
    const shell = await renderShell();

    await click(shell.element.querySelector('.tab-bar button[aria-label="Close Welcome tab"]'));

    const mark = shell.element.querySelector(".empty-workspace svg")!;
    expect([mark.getAttribute("aria-label"), mark.getAttribute("width"), mark.getAttribute("height")]).toEqual(["No open tabs", "192", "192"]);
  });
});
