import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { HelpItem } from "../../src/application/host_types";
import { helpMenuItems } from "../../src/main/help_menu_items";
import { activeTab, cleanUpShells, click, flush, logLines, renderShell, shellWith, tabTitles, type RenderedShell } from "./shell_fixture";

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(cleanUpShells);

const help = (id: string, group: string, order: number, extra: Partial<HelpItem> = {}): HelpItem => ({
  id,
  label: `Label ${id}`,
  command: `run.${id}`,
  group,
  order,
  enabled: true,
  ...extra,
});

const noActions = { reopenWelcome: () => {}, runCommand: () => {} };

describe("Help menu items", () => {
  it("put Welcome first, then sort by order, group and id, across applications", () => {
    const items = helpMenuItems(
      new Map([
        ["zeta", [help("guide", "docs", 1), help("late", "docs", 5)]],
        ["alpha", [help("report", "support", 1), help("about", "docs", 1, { enabled: false })]],
      ]),
      noActions,
    );

    expect(items.map(({ id, group, enabled }) => [id, group, enabled])).toEqual([
      ["vantrel.welcome", "vantrel", undefined],
      ["alpha:about", "application:docs", false],
      ["zeta:guide", "application:docs", true],
      ["alpha:report", "application:support", true],
      ["zeta:late", "application:docs", true],
    ]);
  });

  it("run the item's command with its application", () => {
    const runCommand = vi.fn();
    const items = helpMenuItems(new Map([["notes", [help("guide", "docs", 1)]]]), { ...noActions, runCommand });
    items[1].action();
    expect(runCommand).toHaveBeenCalledWith("notes", "run.guide");
  });
});

async function openHelp(shell: RenderedShell): Promise<HTMLElement> {
  await click(shell.element.querySelector('.app-bar button[aria-label="Help"]'));
  return document.querySelector<HTMLElement>('.menu-dropdown[aria-label="Help"]')!;
}

const entries = (menu: HTMLElement) =>
  Array.from(menu.children, (child) => (child.getAttribute("role") === "separator" ? "---" : child.textContent));

describe("Help menu in the title bar", () => {
  it("separates Welcome from the applications' items and their groups from each other", async () => {
    shellWith([]);
    const shell = await renderShell();
    expect(entries(await openHelp(shell))).toEqual(["Welcome"]);
    await flush(() => {
      document.activeElement!.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
    });

    await flush(() => {
      shell.host.events.onSetHelpItems("b", [help("tour", "learn", 2)]);
      shell.host.events.onSetHelpItems("a", [help("docs", "learn", 2), help("bug", "feedback", 2)]);
    });

    expect(entries(await openHelp(shell))).toEqual(["Welcome", "---", "Label bug", "---", "Label docs", "Label tour"]);
  });

  it("typing the first letter of Welcome comes back to it when nothing after the focused item matches", async () => {
    shellWith([]);
    const shell = await renderShell();
    await flush(() => shell.host.events.onSetHelpItems("a", [help("wiki", "docs", 1, { label: "Wiki" }), help("faq", "docs", 2)]));
    await openHelp(shell);

    const type = (key: string) =>
      act(() => {
        document.activeElement!.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true }));
      });
    type("w");
    expect(document.activeElement!.textContent).toBe("Wiki");
    type("End");
    type("w");
    expect(document.activeElement!.textContent).toBe("Welcome");
  });

  it("Welcome reopens the Welcome tab; an application's item runs its command", async () => {
    shellWith([]);
    const shell = await renderShell();
    await click(shell.element.querySelector('.tab-bar button[aria-label="Close Welcome tab"]'));
    await flush(() => shell.host.events.onSetHelpItems("notes", [help("guide", "docs", 1)]));

    await click(Array.from((await openHelp(shell)).children).find((entry) => entry.textContent === "Welcome"));
    expect(tabTitles(shell)).toEqual(["Welcome"]);
    expect(activeTab(shell)).toBe("Welcome");

    await click(Array.from((await openHelp(shell)).children).find((entry) => entry.textContent === "Label guide"));
    expect(shell.host.calls).toContain("executeCommand notes run.guide");
    expect(shell.element.querySelector(".output-panel")).toBeNull();
  });

  it("a command that throws goes to the log as the error's text and opens the panel", async () => {
    shellWith([]);
    const shell = await renderShell();
    await flush(() => shell.host.events.onSetHelpItems("notes", [help("guide", "docs", 1)]));
    shell.host.executeCommand = (applicationId) => {
      throw new Error(`application runtime is not available: ${applicationId}`);
    };

    await click(Array.from((await openHelp(shell)).children).find((entry) => entry.textContent === "Label guide"));

    expect(shell.element.querySelector(".output-panel")).not.toBeNull();
    expect(logLines(shell)).toEqual(["[ERROR] Error: application runtime is not available: notes"]);
  });
});
