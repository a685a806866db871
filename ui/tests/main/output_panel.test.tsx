import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { clampPanelHeight, panelHeightForKey } from "../../src/main/panel_height";
import { cleanUpShells, click, flush, renderShell, shellWith, type RenderedShell } from "./shell_fixture";

const windowHeight = window.innerHeight;
beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  HTMLElement.prototype.setPointerCapture = vi.fn();
});
afterEach(() => {
  cleanUpShells();
  Object.defineProperty(window, "innerHeight", { configurable: true, value: windowHeight });
  // @ts-expect-error jsdom has no pointer capture of its own
  delete HTMLElement.prototype.setPointerCapture;
});

function setWindowHeight(height: number): void {
  Object.defineProperty(window, "innerHeight", { configurable: true, value: height });
}

describe("output panel height", () => {
  it.each([
    ["within bounds", 200, 800, 200],
    ["below the minimum", 40, 800, 100],
    ["above the maximum", 900, 1000, 480],
    ["above 65 % of the window, rounded down", 400, 601, 390],
    ["in a window too low for the minimum", 100, 120, 78],
  ])("clamp: %s", (_case, height, window, expected) => {
    expect(clampPanelHeight(height, window)).toBe(expected);
  });

  it.each([
    ["ArrowUp", 166, 800, 176],
    ["ArrowUp", 476, 800, 480],
    ["ArrowDown", 166, 800, 156],
    ["ArrowDown", 105, 800, 100],
    ["Home", 300, 800, 100],
    ["Home, even where 65 % of the window is less", 300, 120, 100],
    ["End", 166, 800, 480],
    ["End", 166, 600, 390],
    ["Enter", 166, 800, null],
  ])("key %s from %i in a %i px window", (key, height, window, expected) => {
    expect(panelHeightForKey(key.split(",")[0], height, window)).toBe(expected);
  });
});

const region = (shell: RenderedShell) => shell.element.querySelector<HTMLElement>(".output-panel-region")!;
const handle = (shell: RenderedShell) => shell.element.querySelector<HTMLElement>('[role="separator"][aria-label="Resize output panel"]')!;
const consoleButton = (shell: RenderedShell) =>
  Array.from(shell.element.querySelectorAll<HTMLButtonElement>(".status-bar button")).find((b) => b.textContent === "Console")!;
const button = (shell: RenderedShell, label: string) =>
  shell.element.querySelector<HTMLButtonElement>(`.output-panel button[aria-label="${label}"]`)!;
const tab = (shell: RenderedShell, text: string) =>
  Array.from(shell.element.querySelectorAll<HTMLElement>('.output-panel [role="tab"]')).find((t) => t.textContent === text)!;
const body = (shell: RenderedShell) => shell.element.querySelector<HTMLElement>(".output-panel__body")!;

function pointer(target: Element, type: string, clientY: number): void {
  act(() => {
    target.dispatchEvent(new MouseEvent(type, { bubbles: true, button: 0, clientY }));
  });
}

async function openShell(): Promise<RenderedShell> {
  setWindowHeight(800);
  shellWith([]);
  const shell = await renderShell();
  await click(consoleButton(shell));
  return shell;
}

describe("output panel region", () => {
  it("is closed at start with height 0, and opens at 166 px with its handle", async () => {
    shellWith([]);
    const shell = await renderShell();
    expect(region(shell).style.height).toBe("0px");
    expect(shell.element.querySelector(".output-panel")).toBeNull();

    await click(consoleButton(shell));

    expect(region(shell).style.height).toBe("166px");
    expect(consoleButton(shell).getAttribute("aria-pressed")).toBe("true");
    const h = handle(shell);
    expect([h.title, h.tabIndex, h.getAttribute("aria-orientation"), h.getAttribute("aria-valuemin"), h.getAttribute("aria-valuemax"), h.getAttribute("aria-valuenow")]).toEqual(
      ["Drag to resize. Double-click to reset.", 0, "horizontal", "100", "480", "166"],
    );
  });

  it("dragging up enlarges the panel within the clamp, with the row-resize cursor and no selection meanwhile", async () => {
    const shell = await openShell();
    const h = handle(shell);

    pointer(h, "pointerdown", 500);
    expect(h.setPointerCapture).toHaveBeenCalled();
    expect(document.body.style.cursor).toBe("row-resize");
    expect(document.body.style.userSelect).toBe("none");
    pointer(h, "pointermove", 400);
    expect(region(shell).style.height).toBe("266px");
    pointer(h, "pointermove", 0);
    expect(region(shell).style.height).toBe("480px");
    pointer(h, "pointermove", 700);
    expect(region(shell).style.height).toBe("100px");
    pointer(h, "pointerup", 700);

    expect(document.body.style.cursor).toBe("");
    expect(document.body.style.userSelect).toBe("");
    pointer(h, "pointermove", 300);
    expect(region(shell).style.height).toBe("100px");
  });

  it("keys and double-click set the height; closing and reopening keep it and the channel", async () => {
    const shell = await openShell();
    const key = (name: string) =>
      act(() => {
        handle(shell).dispatchEvent(new KeyboardEvent("keydown", { key: name, bubbles: true, cancelable: true }));
      });
    key("End");
    expect(region(shell).style.height).toBe("480px");
    key("ArrowDown");
    expect(handle(shell).getAttribute("aria-valuenow")).toBe("470");
    act(() => {
      handle(shell).dispatchEvent(new MouseEvent("dblclick", { bubbles: true }));
    });
    expect(region(shell).style.height).toBe("166px");
    key("ArrowUp");
    await click(tab(shell, "LOG"));

    await click(button(shell, "Close panel"));
    expect(region(shell).style.height).toBe("0px");
    expect(consoleButton(shell).getAttribute("aria-pressed")).toBe("false");
    await click(consoleButton(shell));

    expect(region(shell).style.height).toBe("176px");
    expect(tab(shell, "LOG").getAttribute("aria-selected")).toBe("true");
  });
});

describe("output panel", () => {
  it("shows OUTPUT first, each channel's own empty text, and clears only the selected channel", async () => {
    const shell = await openShell();
    expect(Array.from(shell.element.querySelectorAll('.output-panel [role="tab"]'), (t) => t.textContent)).toEqual(["OUTPUT", "LOG"]);
    expect(tab(shell, "OUTPUT").getAttribute("aria-selected")).toBe("true");
    expect(body(shell).textContent).toBe("No output messages.");
    expect(button(shell, "Clear Output").disabled).toBe(true);
    expect(button(shell, "Clear Output").title).toBe("Clear Output");

    await flush(() => shell.host.events.onLog("a", "hello"));
    expect(button(shell, "Clear Output").disabled).toBe(true);
    await click(tab(shell, "LOG"));
    expect(body(shell).textContent).toBe("hello");
    expect(body(shell).getAttribute("role")).toBe("log");
    expect(body(shell).getAttribute("aria-live")).toBe("polite");

    await click(button(shell, "Clear Log"));
    expect(body(shell).textContent).toBe("No log messages.");
    expect(button(shell, "Clear Log").disabled).toBe(true);
  });

  it("keeps every line of a long session, in order, with the error prefix hidden from assistive technology", async () => {
    const shell = await openShell();
    await click(tab(shell, "LOG"));
    await flush(() => {
      for (let i = 0; i < 150; i++) shell.host.events.onLog("a", `line ${i}`);
    });
    const first = body(shell).querySelector(".output-line");
    await flush(() => shell.host.events.onError("a", "broke"));

    const lines = body(shell).querySelectorAll(".output-line");
    expect(lines).toHaveLength(151);
    expect(lines[0]).toBe(first);
    expect(lines[149].textContent).toBe("line 149");
    expect(lines[150].textContent).toBe("[ERROR] broke");
    expect(lines[150].querySelector('[aria-hidden="true"]')!.textContent).toBe("[ERROR] ");
  });
});
