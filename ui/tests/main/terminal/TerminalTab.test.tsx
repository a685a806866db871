import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, describe, expect, it, vi } from "vitest";
import { TerminalTab } from "../../../src/main/terminal/TerminalTab";
import type { OpenTerminalWidget } from "../../../src/main/terminal/terminal_widget";
import { FakeVantrel, settle } from "../../fake_vantrel";
import { flush } from "../shell_fixture";
import { FakeWidget } from "./fake_widget";

let root: Root | null = null;

afterEach(() => {
  if (root) act(() => root!.unmount());
  root = null;
  FakeVantrel.uninstall();
  document.body.replaceChildren();
});

interface Rendered {
  page: FakeVantrel;
  widgets: FakeWidget[];
  render(props: { active: boolean; command?: string }): Promise<void>;
}

async function renderTab(): Promise<Rendered> {
  let started = 0;
  const page = new FakeVantrel().reply("application_terminal_start", () => ({ id: ++started })).install();
  const widgets: FakeWidget[] = [];
  const openWidget: OpenTerminalWidget = (host, fontSize) => {
    // jsdom lays nothing out: give the host a size.
    Object.defineProperty(host, "clientWidth", { configurable: true, value: 800 });
    Object.defineProperty(host, "clientHeight", { configurable: true, value: 600 });
    const widget = new FakeWidget();
    widget.fontSize = fontSize;
    widgets.push(widget);
    return widget;
  };
  const element = document.createElement("div");
  document.body.appendChild(element);
  root = createRoot(element);
  const render = async ({ active, command = "bin/tool" }: { active: boolean; command?: string }) => {
    await flush(() =>
      root!.render(<TerminalTab applicationId="dev.tools" terminal={{ command, args: [] }} active={active} openWidget={openWidget} />),
    );
  };
  return { page, widgets, render };
}

const resizes = (page: FakeVantrel) => page.invoked("application_terminal_resize").map(({ cols, rows }) => [cols, rows]);

describe("terminal tab", () => {
  it("becoming active refits on the next frame and the session receives the new size", async () => {
    const tab = await renderTab();
    await tab.render({ active: false });
    const [widget] = tab.widgets;
    expect(resizes(tab.page)).toEqual([[100, 30]]);

    widget.fitSize = { cols: 90, rows: 25 };
    await tab.render({ active: true });
    await vi.waitFor(() => expect(resizes(tab.page)).toEqual([[100, 30], [90, 25]]), { timeout: 5000 });
  });

  it("a new font size goes to the widget at once and refits an active tab", async () => {
    const tab = await renderTab();
    await tab.render({ active: true });
    const [widget] = tab.widgets;
    const select = document.querySelector<HTMLSelectElement>('select[aria-label="Font size"]')!;
    expect(Array.from(select.options, (option) => option.text)).toEqual(["13px", "14px", "15px", "16px", "17px", "18px"]);
    expect(widget.fontSize).toBe(13);
    await vi.waitFor(() => expect(widget.fits).toBeGreaterThan(0), { timeout: 5000 });
    const fitsBefore = widget.fits;

    await flush(() => {
      select.value = "16";
      select.dispatchEvent(new Event("change", { bubbles: true }));
    });

    expect(widget.fontSize).toBe(16);
    await vi.waitFor(() => expect(widget.fits).toBe(fitsBefore + 1), { timeout: 5000 });
  });

  it("a new command stops the old session and starts another; closing stops the last", async () => {
    const tab = await renderTab();
    await tab.render({ active: true });
    await tab.render({ active: true, command: "bin/other" });

    expect(tab.page.invoked("application_terminal_start").map((args) => (args.request as { command: string }).command)).toEqual([
      "bin/tool",
      "bin/other",
    ]);
    expect(tab.page.invoked("application_terminal_stop")).toEqual([{ applicationId: "dev.tools", terminalId: 1 }]);
    expect(tab.widgets.map((widget) => widget.disposed)).toEqual([true, false]);

    act(() => root!.unmount());
    root = null;
    await settle();
    expect(tab.page.invoked("application_terminal_stop").map((args) => args.terminalId)).toEqual([1, 2]);
  });
});
