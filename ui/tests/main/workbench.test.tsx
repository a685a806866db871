import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { deferred } from "../fake_vantrel";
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

const centerApp = manifest("editor", {
  containers: [{ id: "main", title: "Editor", location: "center" }],
  views: [
    { id: "files", title: "Files", container: "main" },
    { id: "preview", title: "Preview", container: "main" },
  ],
});
const leftApp = manifest("explorer", {
  containers: [{ id: "side", title: "Explorer", location: "left" }],
  views: [
    { id: "tree", title: "Tree", container: "side" },
    { id: "outline", title: "Outline", container: "side" },
    { id: "timeline", title: "Timeline", container: "side" },
  ],
});

const leftRegionOpen = (shell: RenderedShell) => shell.element.querySelector(".left-container-region .left-container") !== null;
const closeButton = (shell: RenderedShell, title: string) =>
  shell.element.querySelector(`.tab-bar button[aria-label="Close ${title} tab"]`);

describe("view containers", () => {
  it("selecting a center container twice replaces its tabs in place and activates its last view", async () => {
    shellWith([centerApp]);
    const shell = await renderShell();

    await click(containerButton(shell, "Editor"));
    await click(shell.element.querySelector('.tab-bar [role="tab"]'));
    await click(containerButton(shell, "Editor"));

    expect(tabTitles(shell)).toEqual(["Welcome", "Files", "Preview"]);
    expect(activeTab(shell)).toBe("Preview");
    expect(shell.host.calls.filter((call) => call.startsWith("activate"))).toEqual(["activate editor", "activate editor"]);
    expect(containerButton(shell, "Editor")!.getAttribute("aria-pressed")).toBe("true");
  });

  it("a left container opens the left region and a second click closes it; a center container closes it too", async () => {
    shellWith([leftApp, centerApp]);
    const shell = await renderShell();

    await click(containerButton(shell, "Explorer"));
    expect(leftRegionOpen(shell)).toBe(true);
    expect(shell.element.querySelector(".left-container__header")!.textContent).toBe("Explorer");
    await click(containerButton(shell, "Explorer"));
    expect(leftRegionOpen(shell)).toBe(false);

    await click(containerButton(shell, "Explorer"));
    await click(containerButton(shell, "Editor"));
    expect(leftRegionOpen(shell)).toBe(false);
  });

  it("a left container's views start with only the first expanded; a collapsed header opens it alone", async () => {
    shellWith([leftApp]);
    const shell = await renderShell();
    await click(containerButton(shell, "Explorer"));
    const toggles = () => shell.element.querySelectorAll(".left-view__toggle");
    const expanded = () => Array.from(toggles(), (toggle) => toggle.getAttribute("aria-expanded"));
    const bodiesShown = () => Array.from(shell.element.querySelectorAll<HTMLElement>(".left-view__body"), (body) => !body.hidden);

    expect(expanded()).toEqual(["true", "false", "false"]);
    expect(toggles()[1].getAttribute("aria-controls")).toBe("left-container-view-explorer:side:outline");
    expect(toggles()[1].querySelector(".codicon-chevron-right")).not.toBeNull();
    await click(toggles()[2]);
    expect(expanded()).toEqual(["false", "false", "true"]);
    await click(toggles()[2]);
    expect(expanded()).toEqual(["false", "false", "false"]);
    expect(bodiesShown()).toEqual([false, false, false]);

    await click(toggles()[1]);
    expect(expanded()).toEqual(["false", "true", "false"]);
    expect(bodiesShown()).toEqual([false, true, false]);
    expect(toggles()[1].querySelector(".codicon-chevron-down")).not.toBeNull();
    // Collapsed views keep their frames.
    expect(shell.element.querySelectorAll(".left-container iframe")).toHaveLength(3);
  });

  it("a left container with one view shows its title without a toggle", async () => {
    shellWith([manifest("solo", { containers: [{ id: "side", title: "Solo" }], views: [{ id: "only", title: "Only", container: "side" }] })]);
    const shell = await renderShell();
    await click(containerButton(shell, "Solo"));

    expect(shell.element.querySelector(".left-view__toggle")).toBeNull();
    expect(shell.element.querySelector(".left-view__title")!.textContent).toBe("Only");
    expect(shell.element.querySelector<HTMLElement>(".left-view__body")!.hidden).toBe(false);
  });

  it("a container whose application fails to activate is not shown and the output panel opens", async () => {
    shellWith([leftApp]);
    const shell = await renderShell();
    shell.host.activation = async () => {
      shell.host.events.onError("explorer", "[application:explorer] main.js threw");
      throw new Error("[application:explorer] main.js threw");
    };

    await click(containerButton(shell, "Explorer"));

    expect(leftRegionOpen(shell)).toBe(false);
    expect(logLines(shell)).toEqual(["[ERROR] [application:explorer] main.js threw"]);
  });
});

describe("tabs", () => {
  async function shellWithTabs(...ids: string[]): Promise<RenderedShell> {
    shellWith([centerApp]);
    const shell = await renderShell();
    await flush(() => {
      for (const id of ids) shell.host.events.onOpenTab("editor", { id, title: id.toUpperCase(), kind: "view" });
    });
    return shell;
  }

  it("an application's tab with a known id replaces the old one in place", async () => {
    const shell = await shellWithTabs("a", "b");
    await flush(() => shell.host.events.onOpenTab("editor", { id: "a", title: "A2" }));

    expect(tabTitles(shell)).toEqual(["Welcome", "A2", "B"]);
    expect(activeTab(shell)).toBe("A2");
  });

  it.each([
    ["the tab before the closed one", [], "b", "A"],
    ["Welcome when the closed tab is the first", [], "a", "Welcome"],
    ["Settings when Welcome is closed", ["Welcome", "settings"], "a", "Settings"],
    ["the tab after it when no built-in tab is open", ["Welcome"], "a", "B"],
  ])("closing the active tab activates %s", async (_case, setUp, closed, expected) => {
    const shell = await shellWithTabs("a", "b");
    for (const step of setUp) {
      if (step === "settings") await click(containerButton(shell, "Settings"));
      else await click(closeButton(shell, step));
    }
    await flush(() => shell.host.events.onOpenTab("editor", { id: closed, title: closed.toUpperCase() }));

    await flush(() => shell.host.events.onCloseTab("editor", closed));

    expect(activeTab(shell)).toBe(expected);
  });

  it("closing the only application tab with Welcome closed and Settings open activates Settings", async () => {
    const shell = await shellWithTabs("a");
    await click(containerButton(shell, "Settings"));
    await click(closeButton(shell, "Welcome"));
    await click(shell.element.querySelector('.tab-bar [role="tab"][title="A"]'));

    await click(closeButton(shell, "A"));

    expect(shell.host.calls).toContain("requestTabClose editor a");
    expect(tabTitles(shell)).toEqual(["Settings"]);
    expect(activeTab(shell)).toBe("Settings");
  });

  it("with Welcome and Settings closed, closing the last tab leaves the empty workspace", async () => {
    const shell = await shellWithTabs("a");
    await click(closeButton(shell, "Welcome"));

    await click(closeButton(shell, "A"));

    expect(shell.element.querySelector(".tab-bar")).toBeNull();
    expect(shell.element.querySelector('.empty-workspace [aria-label="No open tabs"]')).not.toBeNull();
  });

  it("a user close goes ahead only when the application agrees and the same tab is still open", async () => {
    const shell = await shellWithTabs("a");
    const answer = deferred<boolean>();
    shell.host.tabCloseAnswer = () => answer.promise;

    await click(closeButton(shell, "A"));
    await flush(() => shell.host.events.onOpenTab("editor", { id: "a", title: "A again" }));
    await flush(() => answer.resolve(true));
    expect(tabTitles(shell)).toEqual(["Welcome", "A again"]);

    shell.host.tabCloseAnswer = async () => false;
    await click(closeButton(shell, "A again"));
    expect(tabTitles(shell)).toEqual(["Welcome", "A again"]);
  });

  it("closing Welcome while active moves to the first application tab", async () => {
    const shell = await shellWithTabs("a", "b");
    await click(shell.element.querySelector('.tab-bar [role="tab"]'));

    await click(closeButton(shell, "Welcome"));

    expect(activeTab(shell)).toBe("A");
  });
});

describe("output panel", () => {
  it("shows application lines as text with their line breaks, errors marked, and opens on errors only", async () => {
    shellWith([]);
    const shell = await renderShell();

    await flush(() => shell.host.events.onLog("a", "<img src=x onerror=alert(1)>"));
    expect(shell.element.querySelector(".output-panel")).toBeNull();
    await flush(() => shell.host.events.onError("a", "[application:a] failed\n  at main.js:1"));

    expect(logLines(shell)).toEqual(["<img src=x onerror=alert(1)>", "[ERROR] [application:a] failed\n  at main.js:1"]);
    expect(shell.element.querySelector(".output-panel img")).toBeNull();
    expect(shell.element.querySelectorAll(".output-line--error")).toHaveLength(1);

    const consoleButton = Array.from(shell.element.querySelectorAll(".status-bar button")).find((b) => b.textContent === "Console")!;
    expect(consoleButton.getAttribute("aria-pressed")).toBe("true");
    await click(consoleButton);
    expect(shell.element.querySelector(".output-panel")).toBeNull();
  });

  it("a view action that throws logs the error and opens the panel", async () => {
    const app = manifest("editor", {
      containers: [{ id: "side", title: "Side", location: "left" }],
      views: [{ id: "tree", title: "Tree", container: "side" }],
    });
    app.contributes.commands = [{ command: "editor.refresh", title: "Refresh", icon: "vantrel:refresh" }];
    app.contributes.menus["view/title"] = [
      { command: "editor.refresh", view: "tree" },
      { command: "editor.undeclared", view: "tree" },
    ];
    shellWith([app]);
    const shell = await renderShell();
    await click(containerButton(shell, "Side"));
    shell.host.executeCommand = (applicationId) => {
      throw new Error(`application runtime is not available: ${applicationId}`);
    };

    const actions = shell.element.querySelectorAll(".left-view__actions button");
    expect(Array.from(actions, (action) => action.getAttribute("title"))).toEqual(["Refresh"]);
    await click(actions[0]);

    expect(logLines(shell)).toEqual(["[ERROR] [application:editor] application runtime is not available: editor"]);
  });
});
