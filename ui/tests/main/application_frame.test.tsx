import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ApplicationFrame } from "../../src/main/ApplicationFrame";
import { FakeVantrel, settle } from "../fake_vantrel";

declare global {
  var IS_REACT_ACT_ENVIRONMENT: boolean;
}
globalThis.IS_REACT_ACT_ENVIRONMENT = true;

let root: Root | undefined;
let element: HTMLElement | undefined;

afterEach(() => {
  if (root) act(() => root?.unmount());
  element?.remove();
  root = element = undefined;
  FakeVantrel.uninstall();
  localStorage.clear();
  vi.restoreAllMocks();
});

interface FrameWindow {
  done: string[];
  maximized: boolean;
}

async function renderFrame(options: { resizable?: boolean; title?: string; failing?: boolean } = {}) {
  const state: FrameWindow = { done: [], maximized: false };
  const action = (name: string) => async () => {
    state.done.push(name);
    if (options.failing) throw new Error(`${name} refused`);
  };
  const fake = new FakeVantrel();
  fake.webviewLabel = "frame-application-1";
  fake.windowOverrides = {
    minimize: action("minimize"),
    toggleMaximize: action("toggleMaximize"),
    close: action("close"),
    startDragging: action("startDragging"),
    isMaximized: async () => state.maximized,
    isResizable: async () => options.resizable ?? true,
    title: async () => options.title ?? "Notes",
  };
  fake.install();
  element = document.createElement("div");
  document.body.appendChild(element);
  root = createRoot(element);
  await act(async () => root?.render(<ApplicationFrame />));
  await act(settle);
  return state;
}

function control(label: string): HTMLButtonElement {
  const button = element?.querySelector<HTMLButtonElement>(`button[aria-label="${label}"]`);
  if (!button) throw new Error(`no control ${label}`);
  return button;
}

function press(target: Element): void {
  target.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, button: 0 }));
}

describe("application window title bar", () => {
  it("shows the window's title beside the product mark, and the controls in order", async () => {
    await renderFrame({ title: "Notes One" });
    expect(element?.querySelector(".app-bar__window-title")?.textContent).toBe("Notes One");
    expect(element?.querySelector('.app-bar__brand [aria-label="Vantrel"]')).not.toBeNull();
    const labels = [...(element?.querySelectorAll(".window-controls button") ?? [])].map((b) => b.getAttribute("aria-label"));
    expect(labels).toEqual(["Minimize window", "Maximize window", "Close window"]);
  });

  it.each([
    ["Minimize window", "minimize"],
    ["Maximize window", "toggleMaximize"],
    ["Close window", "close"],
  ])("%s asks its own window to %s", async (label, operation) => {
    const state = await renderFrame();
    await act(async () => control(label).click());
    expect(state.done).toEqual([operation]);
  });

  it("reads the maximized state again after each resize", async () => {
    const state = await renderFrame();
    state.maximized = true;
    await act(async () => {
      window.dispatchEvent(new Event("resize"));
      await settle();
    });
    expect(control("Restore window").title).toBe("Restore");
    expect(control("Restore window").querySelector(".codicon-chrome-restore")).not.toBeNull();
  });

  it("disables maximizing a window that cannot be resized", async () => {
    await renderFrame({ resizable: false });
    expect(control("Maximize window").disabled).toBe(true);
  });

  it("drags from the bar and its empty places, never from the title or a control", async () => {
    const state = await renderFrame();
    const bar = element?.querySelector(".app-bar") as Element;
    for (const selector of [".app-bar__window-title", ".app-bar__brand", 'button[aria-label="Close window"]'])
      press(element?.querySelector(selector) as Element);
    expect(state.done).toEqual([]);
    press(element?.querySelector(".app-bar__drag-region") as Element);
    press(bar.querySelector(".app-bar__spacer") as Element);
    expect(state.done).toEqual(["startDragging", "startDragging"]);
  });

  it("writes a refused action to the console", async () => {
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    await renderFrame({ failing: true });
    await act(async () => {
      control("Close window").click();
      await settle();
    });
    expect(errors).toHaveBeenCalledWith("Window action failed", expect.any(Error));
  });
});
