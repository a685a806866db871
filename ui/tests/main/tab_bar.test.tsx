import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { deferred, type FakeVantrel } from "../fake_vantrel";
import {
  activeTab,
  cleanUpShells,
  click,
  containerButton,
  flush,
  logLines,
  manifest,
  renderShell,
  shellWith,
  tabTitles,
  type RenderedShell,
} from "./shell_fixture";

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(cleanUpShells);

const editor = manifest("editor");

async function shellWithTabs(...ids: string[]): Promise<{ shell: RenderedShell; fake: FakeVantrel }> {
  const fake = shellWith([editor]);
  const shell = await renderShell();
  await flush(() => {
    for (const id of ids) shell.host.events.onOpenTab("editor", { id, title: id.toUpperCase() });
  });
  return { shell, fake };
}

const tabElement = (shell: RenderedShell, title: string) =>
  shell.element.querySelector(`.tab-bar [role="tab"][title="${title}"]`)!.closest(".tab")!;
const closeButton = (shell: RenderedShell, title: string) =>
  shell.element.querySelector(`.tab-bar button[aria-label="Close ${title} tab"]`);

// jsdom has no drag events: a plain event with the pointer's x and a data transfer.
function dragEvent(type: string, clientX = 0, relatedTarget: EventTarget | null = null) {
  const event = new Event(type, { bubbles: true, cancelable: true });
  const dataTransfer = { effectAllowed: "none", dropEffect: "none", data: new Map<string, string>(), setData(kind: string, value: string) { this.data.set(kind, value); } };
  Object.defineProperties(event, { clientX: { value: clientX }, dataTransfer: { value: dataTransfer }, relatedTarget: { value: relatedTarget } });
  return event as Event & { dataTransfer: typeof dataTransfer };
}

async function drag(type: string, target: Element, clientX = 0) {
  const event = dragEvent(type, clientX);
  await flush(() => void target.dispatchEvent(event));
  return event;
}

// Tabs 100 px wide side by side from x = 0, in the order shown.
function placeTabs(shell: RenderedShell) {
  shell.element.querySelectorAll(".tab").forEach((tab, i) => shell.layout.place(tab, { left: i * 100, width: 100 }));
}

const markers = (shell: RenderedShell) =>
  Array.from(shell.element.querySelectorAll(".tab--drop-before, .tab--drop-after"), (tab) => [
    tab.querySelector('[role="tab"]')!.textContent,
    tab.classList.contains("tab--drop-after") ? "after" : "before",
  ]);

describe("tab reordering", () => {
  it("dragging a tab onto the right half of its right neighbour moves it after that neighbour, and new tabs go last", async () => {
    const { shell } = await shellWithTabs("a", "b");
    placeTabs(shell);
    const bar = shell.element.querySelector(".tab-bar")!;

    const start = await drag("dragstart", tabElement(shell, "A"));
    expect(start.dataTransfer.effectAllowed).toBe("move");
    expect(start.dataTransfer.data.get("text/plain")).toBe("editor:a");
    await drag("dragover", tabElement(shell, "B"), 260);
    expect(markers(shell)).toEqual([["B", "after"]]);
    const over = await drag("dragover", bar, 260);
    expect(over.defaultPrevented).toBe(true);
    expect(over.dataTransfer.dropEffect).toBe("move");
    await drag("drop", bar, 260);

    expect(tabTitles(shell)).toEqual(["Welcome", "B", "A"]);
    expect(markers(shell)).toEqual([]);
    await flush(() => shell.host.events.onOpenTab("editor", { id: "c", title: "C" }));
    expect(tabTitles(shell)).toEqual(["Welcome", "B", "A", "C"]);
    expect(activeTab(shell)).toBe("C");
    // A tab that closes leaves the order; opened again, it goes last.
    await flush(() => shell.host.events.onCloseTab("editor", "b"));
    await flush(() => shell.host.events.onOpenTab("editor", { id: "b", title: "B" }));
    expect(tabTitles(shell)).toEqual(["Welcome", "A", "C", "B"]);
  });

  it("dragging a tab onto its own position shows no marker and changes nothing", async () => {
    const { shell } = await shellWithTabs("a", "b");
    placeTabs(shell);
    const bar = shell.element.querySelector(".tab-bar")!;

    await drag("dragstart", tabElement(shell, "A"));
    await drag("dragover", tabElement(shell, "Welcome"), 10);
    expect(markers(shell)).toEqual([["Welcome", "before"]]);
    for (const [title, x] of [["A", 120], ["A", 190], ["Welcome", 60], ["B", 210]] as const) {
      await drag("dragover", tabElement(shell, title), x);
      expect(markers(shell)).toEqual([]);
    }
    await drag("drop", bar, 210);

    expect(tabTitles(shell)).toEqual(["Welcome", "A", "B"]);
  });

  it("leaving the bar forgets the marker, and a drop after that changes nothing", async () => {
    const { shell } = await shellWithTabs("a", "b");
    placeTabs(shell);
    const bar = shell.element.querySelector(".tab-bar")!;

    await drag("dragstart", tabElement(shell, "B"));
    await drag("dragover", tabElement(shell, "Welcome"), 10);
    await flush(() => void bar.dispatchEvent(dragEvent("dragleave", 10, tabElement(shell, "A"))));
    expect(markers(shell)).toEqual([["Welcome", "before"]]);
    await flush(() => void bar.dispatchEvent(dragEvent("dragleave", -5, document.body)));
    expect(markers(shell)).toEqual([]);
    await drag("drop", bar, 10);

    expect(tabTitles(shell)).toEqual(["Welcome", "A", "B"]);
  });

  it("a drag near an edge of the bar scrolls it towards that edge", async () => {
    const { shell } = await shellWithTabs("a", "b");
    const bar = shell.element.querySelector<HTMLElement>(".tab-bar")!;
    shell.layout.place(bar, { left: 0, width: 300 });
    bar.scrollLeft = 100;

    await drag("dragover", bar, 290);
    await drag("dragover", bar, 290);
    expect(bar.scrollLeft).toBe(140);
    await drag("dragover", bar, 10);
    expect(bar.scrollLeft).toBe(120);
  });
});

describe("tab close button", () => {
  it("is ignored while the tab's close runs", async () => {
    const { shell } = await shellWithTabs("a");
    const answer = deferred<boolean>();
    shell.host.tabCloseAnswer = () => answer.promise;

    await click(closeButton(shell, "A"));
    await click(closeButton(shell, "A"));
    await flush(() => answer.resolve(false));
    await click(closeButton(shell, "A"));

    expect(shell.host.calls.filter((call) => call.startsWith("requestTabClose"))).toHaveLength(2);
  });
});

describe("tab menu", () => {
  async function openMenu(shell: RenderedShell, title: string) {
    await flush(() =>
      void tabElement(shell, title).dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: 30, clientY: 12 })),
    );
  }

  it("on the last tab has Close Tabs to the Right disabled, and pops up at the pointer", async () => {
    const { shell, fake } = await shellWithTabs("a", "b");

    await openMenu(shell, "B");

    expect(Object.fromEntries(fake.menus[0].enabled)).toEqual({
      closeTab: true,
      closeTabsToTheRight: false,
      closeOtherTabs: true,
      closeAllTabs: true,
    });
    expect(fake.calls.filter((call) => call.startsWith("menu popup"))).toEqual(["menu popup 1 30 12"]);
  });

  it("Close All Tabs closes Welcome and Settings too, the application tabs through the application, last first", async () => {
    const { shell, fake } = await shellWithTabs("a", "b");
    await click(containerButton(shell, "Settings"));
    fake.popupAnswer = async () => "closeAllTabs";

    await openMenu(shell, "A");

    expect(shell.host.calls.filter((call) => call.startsWith("requestTabClose"))).toEqual([
      "requestTabClose editor b",
      "requestTabClose editor a",
    ]);
    expect(shell.element.querySelector(".tab-bar")).toBeNull();
    expect(shell.element.querySelector(".empty-workspace")).not.toBeNull();
  });

  it("Close Tabs to the Right follows the user's order", async () => {
    const { shell, fake } = await shellWithTabs("a", "b");
    placeTabs(shell);
    await drag("dragstart", tabElement(shell, "Welcome"));
    await drag("dragover", tabElement(shell, "B"), 290);
    await drag("drop", shell.element.querySelector(".tab-bar")!, 290);
    fake.popupAnswer = async () => "closeTabsToTheRight";

    await openMenu(shell, "A");

    expect(tabTitles(shell)).toEqual(["A"]);
  });

  it("reports a failure in the log without opening the panel, and is released with the shell", async () => {
    const { shell, fake } = await shellWithTabs("a");
    fake.menuOverrides = {
      setEnabled: async () => {
        throw new Error("menu item not found");
      },
    };

    await openMenu(shell, "A");
    expect(shell.element.querySelector(".output-panel")).toBeNull();
    expect(tabTitles(shell)).toEqual(["Welcome", "A"]);
    await click(Array.from(shell.element.querySelectorAll(".status-bar button")).find((b) => b.textContent === "Console"));
    expect(logLines(shell)).toEqual(["[ERROR] Could not open tab menu: Error: menu item not found"]);

    shell.unmount();
    await flush();
    expect(fake.menus[0].released).toBe(true);
  });
});
