import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { InstalledApplication, StoredSettings } from "../../src/main/settings/settings_types";
import { deferred, type FakeVantrel } from "../fake_vantrel";
import { activeTab, cleanUpShells, click, containerButton, flush, renderShell, shellWith, tabTitles, type RenderedShell } from "./shell_fixture";

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(cleanUpShells);

const STORED: StoredSettings = { autostart: true, minimized: false, lastSaved: 1_700_000_000, applicationVersion: "1.0.4" };
const FORGE: InstalledApplication = {
  folder: "forge",
  id: "com.example.forge",
  name: "Build Tools",
  version: "1.2.0",
  icon: { dark: "icons/dark.svg", light: "icons/light.svg" },
};
const NOTES: InstalledApplication = { folder: "notes-1", id: "org.NoteKeeper", name: "Notes", version: "", icon: "vantrel:notebook" };

function page(applications: InstalledApplication[] = [FORGE, NOTES]): FakeVantrel {
  return shellWith([])
    .reply("settings_get", () => STORED)
    .reply("application_manager_list", () => applications);
}

async function openSettings(): Promise<RenderedShell> {
  const shell = await renderShell();
  await click(containerButton(shell, "Settings"));
  return shell;
}

const row = (shell: RenderedShell, title: string) =>
  Array.from(shell.element.querySelectorAll(".settings-row")).find(
    (candidate) => candidate.querySelector(".settings-row__title")!.textContent === title,
  )!;
const switchOf = (shell: RenderedShell, title: string) => row(shell, title).querySelector<HTMLInputElement>("input[type=checkbox]")!;
const switches = (shell: RenderedShell) => [switchOf(shell, "Start only in tray").checked, switchOf(shell, "Start with OS").checked];
const information = (shell: RenderedShell, title: string) => row(shell, title).querySelector(".settings-row__value")!.textContent;
const alerts = (shell: RenderedShell) => Array.from(shell.element.querySelectorAll('.settings-view [role="alert"]'), (a) => a.textContent);
const button = (shell: RenderedShell, text: string) =>
  Array.from(shell.element.querySelectorAll<HTMLButtonElement>(".settings-view__footer button")).find((b) => b.textContent === text);
const uninstallButtons = (shell: RenderedShell) =>
  Array.from(shell.element.querySelectorAll<HTMLButtonElement>('.settings-applications__list button'));
const cardNames = (shell: RenderedShell) =>
  Array.from(shell.element.querySelectorAll(".application-card__name"), (name) => name.textContent);
const results = (shell: RenderedShell) => shell.element.querySelector('[role="region"][aria-label="Application search results"]')!;

async function search(shell: RenderedShell, text: string): Promise<void> {
  const field = shell.element.querySelector<HTMLInputElement>('input[aria-label="Search applications by name or ID"]')!;
  await flush(() => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(field, text);
    field.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

describe("settings", () => {
  it.each([
    ["stored settings", () => STORED, [false, true], "1.0.4", new Date(1_700_000_000_000).toLocaleString(), []],
    ["never saved", () => ({ ...STORED, lastSaved: 0 }), [false, true], "1.0.4", "Not available", []],
    [
      "a failed load",
      () => {
        throw new Error("settings file is unreadable");
      },
      [false, false],
      "—",
      "Not available",
      ["settings file is unreadable"],
    ],
  ])("%s: switches, version and last save", async (_case, reply, expectedSwitches, version, lastSaved, expectedAlerts) => {
    page().reply("settings_get", reply);
    const shell = await openSettings();

    expect(switches(shell)).toEqual(expectedSwitches);
    expect(information(shell, "Version")).toBe(version);
    expect(information(shell, "Last saved")).toBe(lastSaved);
    expect(alerts(shell)).toEqual(expectedAlerts);
  });

  it("saving unchanged switches still stores them, closes the tab, and the next visit shows the new save time", async () => {
    let stored = STORED;
    page()
      .reply("settings_get", () => stored)
      .reply("settings_save", (args) => (stored = { ...stored, ...(args.request as object), lastSaved: 1_800_000_000 }));
    const shell = await openSettings();

    await click(button(shell, "Save"));

    expect(shell.element.querySelector(".settings-view")).toBeNull();
    expect(tabTitles(shell)).toEqual(["Welcome"]);
    await click(containerButton(shell, "Settings"));
    expect(information(shell, "Last saved")).toBe(new Date(1_800_000_000_000).toLocaleString());
    expect(switches(shell)).toEqual([false, true]);
  });

  it("a failed save keeps the edited switches and the tab; nothing is editable while saving", async () => {
    const saved = deferred<StoredSettings>();
    const fake = page().reply("settings_save", () => saved.promise);
    const shell = await openSettings();
    await click(switchOf(shell, "Start only in tray"));

    await click(button(shell, "Save"));
    expect(button(shell, "Saving…")!.disabled).toBe(true);
    expect([switchOf(shell, "Start only in tray").disabled, switchOf(shell, "Start with OS").disabled]).toEqual([true, true]);
    await flush(() => saved.reject("could not configure the login item"));

    expect(fake.invoked("settings_save")).toEqual([{ request: { autostart: true, minimized: true } }]);
    expect(alerts(shell)).toEqual(["could not configure the login item"]);
    expect(switches(shell)).toEqual([true, true]);
    expect(button(shell, "Save")!.disabled).toBe(false);
    expect(activeTab(shell)).toBe("Settings");
  });

  it("leaving the tab or Cancel discards edited switches without storing them", async () => {
    const fake = page();
    const shell = await openSettings();
    await click(switchOf(shell, "Start with OS"));
    expect(switches(shell)).toEqual([false, false]);

    const tabs = shell.element.querySelectorAll<HTMLElement>('.tab-bar [role="tab"]');
    await click(tabs[0]);
    await click(tabs[1]);
    expect(switches(shell)).toEqual([false, true]);

    await click(switchOf(shell, "Start with OS"));
    await click(button(shell, "Cancel"));
    expect(tabTitles(shell)).toEqual(["Welcome"]);
    expect(fake.invoked("settings_get")).toHaveLength(2);
    expect(fake.invoked("settings_save")).toEqual([]);
  });
});

describe("applications", () => {
  it.each([
    ["an empty query", "", ["Build Tools", "Notes"]],
    ["a query of spaces", "   ", ["Build Tools", "Notes"]],
    ["a name, any case, with spaces around", "  build TOOLS ", ["Build Tools"]],
    ["an id, any case", "org.notekeeper", ["Notes"]],
    ["no match", "editor", "No applications match your search."],
  ])("%s shows the matching applications", async (_case, query, expected) => {
    page();
    const shell = await openSettings();
    await search(shell, query);

    if (typeof expected === "string") expect(results(shell).textContent).toBe(expected);
    else expect(cardNames(shell)).toEqual(expected);
  });

  it("without installed applications the results say so", async () => {
    page([]);
    const shell = await openSettings();

    expect(results(shell).textContent).toBe("No applications found.");
  });

  it("a card shows the id with the version only when there is one, an icon per theme and a named Uninstall", async () => {
    page();
    const shell = await openSettings();
    const cards = shell.element.querySelectorAll(".application-card");

    expect(Array.from(cards, (card) => card.querySelector(".application-card__meta")!.textContent)).toEqual([
      "com.example.forge · 1.2.0",
      "org.NoteKeeper",
    ]);
    expect(uninstallButtons(shell).map((b) => b.getAttribute("aria-label"))).toEqual(["Uninstall Build Tools", "Uninstall Notes"]);
    const icons = Array.from(cards[0].querySelectorAll("img"), (img) => img.getAttribute("src"));
    expect(icons).toHaveLength(2);
    expect(icons[0]).toMatch(/com\.example\.forge\/icons\/dark\.svg\?revision=0$/);
    expect(icons[1]).toMatch(/com\.example\.forge\/icons\/light\.svg\?revision=0$/);
  });

  it("cancelling the confirmation removes nothing and enables every Uninstall again", async () => {
    const fake = page();
    const shell = await openSettings();

    await click(uninstallButtons(shell)[0]);
    const dialog = shell.element.querySelector(".system-dialog")!;
    expect(dialog.querySelector(".system-dialog__title")!.textContent).toBe("Uninstall application");
    expect(dialog.querySelector(".system-dialog__message")!.textContent).toBe(
      "Uninstall Build Tools? Its open tabs, windows and managed processes will close. Saved application data will be kept.",
    );
    expect(dialog.querySelector(".system-dialog__cancel")!.textContent).toBe("Cancel");
    expect(dialog.querySelector(".system-dialog__confirm--danger")!.textContent).toBe("Uninstall");
    expect(uninstallButtons(shell).map((b) => b.disabled)).toEqual([true, true]);

    await click(dialog.querySelector(".system-dialog__cancel"));

    expect(shell.element.querySelector(".system-dialog")).toBeNull();
    expect(uninstallButtons(shell).map((b) => b.disabled)).toEqual([false, false]);
    expect(fake.invoked("application_manager_remove")).toEqual([]);
  });

  it("a confirmed uninstall removes the package and reloads the list, with every Uninstall disabled until it ends", async () => {
    const removed = deferred<null>();
    let installed = [FORGE, NOTES];
    const fake = page()
      .reply("application_manager_list", () => installed)
      .reply("application_manager_remove", () => removed.promise);
    const shell = await openSettings();

    await click(uninstallButtons(shell)[1]);
    await click(shell.element.querySelector(".system-dialog__confirm"));
    expect(fake.invoked("application_manager_remove")).toEqual([{ folder: "notes-1" }]);
    expect(uninstallButtons(shell).map((b) => b.disabled)).toEqual([true, true]);

    installed = [FORGE];
    await flush(() => removed.resolve(null));

    expect(cardNames(shell)).toEqual(["Build Tools"]);
    expect(uninstallButtons(shell).map((b) => b.disabled)).toEqual([false]);
  });

  it("a refused removal is shown above the results and the list stays as it was", async () => {
    const fake = page().reply("application_manager_remove", () => {
      throw new Error("another application removal is already running");
    });
    const shell = await openSettings();

    await click(uninstallButtons(shell)[0]);
    await click(shell.element.querySelector(".system-dialog__confirm"));

    expect(alerts(shell)).toEqual(["another application removal is already running"]);
    expect(fake.invoked("application_manager_list")).toHaveLength(1);
    expect(cardNames(shell)).toEqual(["Build Tools", "Notes"]);
    expect(uninstallButtons(shell).map((b) => b.disabled)).toEqual([false, false]);
  });

  it("follows package changes while the view exists, and only then", async () => {
    let installed = [FORGE];
    const fake = page().reply("application_manager_list", () => installed);
    const shell = await openSettings();

    installed = [FORGE, NOTES];
    await flush(() => fake.emit("application-manager://changed", null));
    expect(cardNames(shell)).toEqual(["Build Tools", "Notes"]);

    await click(shell.element.querySelector('.tab-bar [role="tab"]'));
    const listed = fake.invoked("application_manager_list").length;
    await flush(() => fake.emit("application-manager://changed", null));
    expect(fake.invoked("application_manager_list")).toHaveLength(listed);
  });
});
