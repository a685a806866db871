import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeVantrel, settle } from "../fake_vantrel";
import { cleanUpShells, flush, renderShell, type RenderedShell } from "./shell_fixture";

let errors: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  errors = vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(cleanUpShells);

const bar = (shell: RenderedShell) => shell.element.querySelector<HTMLElement>(".app-bar")!;
const controls = (shell: RenderedShell) =>
  Array.from(bar(shell).querySelectorAll<HTMLButtonElement>(".window-controls button"), (button) => [
    button.getAttribute("aria-label"),
    button.title,
    button.querySelector(".codicon")!.className.replace("codicon codicon-", ""),
    button.disabled,
  ]);

// A main shell whose window records what it was asked to do.
async function shellInWindow(window: { maximized?: boolean; resizable?: boolean; failing?: boolean } = {}) {
  const done: string[] = [];
  const action = (name: string) => async () => {
    done.push(name);
    if (window.failing) throw new Error(`${name} refused`);
  };
  const fake = new FakeVantrel();
  fake.windowOverrides = {
    minimize: action("minimize"),
    toggleMaximize: action("toggleMaximize"),
    close: action("close"),
    startDragging: action("startDragging"),
    isMaximized: async () => {
      if (window.failing) throw new Error("no state");
      return window.maximized ?? false;
    },
    isResizable: async () => window.resizable ?? true,
  };
  fake.install();
  const shell = await renderShell();
  return { shell, done };
}

describe("main window title bar", () => {
  it("shows the mark, the Help menu, the search field and the window controls", async () => {
    const { shell } = await shellInWindow({ maximized: true });

    expect(bar(shell).className).toBe("app-bar");
    expect(bar(shell).querySelector('.app-bar__brand [role="img"]')!.getAttribute("aria-label")).toBe("Vantrel");
    const help = bar(shell).querySelector<HTMLButtonElement>('button[aria-label="Help"]')!;
    expect([help.textContent, help.getAttribute("aria-expanded")]).toEqual(["Help", "false"]);
    const search = bar(shell).querySelector<HTMLInputElement>('input[aria-label="Search Vantrel"]')!;
    expect(search.placeholder).toBe("Search");
    expect(controls(shell)).toEqual([
      ["Minimize window", "Minimize", "chrome-minimize", false],
      ["Restore window", "Restore", "chrome-restore", false],
      ["Close window", "Close", "close", false],
    ]);
  });

  it("acts on its own window and drags it from the bar's background only", async () => {
    const { shell, done } = await shellInWindow({ resizable: false });
    expect(controls(shell)[1]).toEqual(["Maximize window", "Maximize", "chrome-maximize", true]);

    for (const label of ["Minimize window", "Close window"]) {
      await flush(() => bar(shell).querySelector<HTMLButtonElement>(`button[aria-label="${label}"]`)!.click());
    }
    const press = (target: Element) => target.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, button: 0 }));
    await flush(() => {
      for (const selector of ["input", 'button[aria-label="Help"]', ".app-bar__brand"]) press(bar(shell).querySelector(selector)!);
      press(bar(shell).querySelector(".app-bar__drag-region")!);
    });

    expect(done).toEqual(["minimize", "close", "startDragging"]);
  });

  it("writes failures to the console and keeps the buttons usable", async () => {
    const { shell, done } = await shellInWindow({ failing: true });
    expect(errors).toHaveBeenCalledWith("Could not read the window state", expect.any(Error));

    await flush(() => bar(shell).querySelector<HTMLButtonElement>('button[aria-label="Maximize window"]')!.click());
    await flush(() => bar(shell).querySelector<HTMLButtonElement>('button[aria-label="Maximize window"]')!.click());

    expect(done).toEqual(["toggleMaximize", "toggleMaximize"]);
    expect(errors).toHaveBeenCalledWith("Window action failed", expect.any(Error));
  });

  it("outside the application shell the buttons do nothing", async () => {
    const shell = await renderShell();
    await act(async () => {
      for (const button of bar(shell).querySelectorAll<HTMLButtonElement>(".window-controls button")) button.click();
      await settle();
    });
    expect(errors).not.toHaveBeenCalled();
    expect(shell.element.querySelector(".shell")).not.toBeNull();
  });
});
