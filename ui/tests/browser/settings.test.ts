// The Settings view's form: the switches by keyboard, Save with the edited values, and a failed
// save that shows its error and keeps the edits.
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { invoked, setReply, startHarness, WAIT, type Harness } from "./browser_harness";

let harness: Harness;
beforeAll(async () => {
  harness = await startHarness();
});
afterAll(() => harness?.close());

const trayOnly = (page: Page) => page.getByRole("checkbox", { name: /Start only in tray/ });
const withOs = (page: Page) => page.getByRole("checkbox", { name: /Start with OS/ });
const settingsTab = (page: Page) => page.getByRole("tab", { name: "Settings" });

async function openSettings(page: Page): Promise<void> {
  await page.getByRole("button", { name: "Settings", exact: true }).click();
  // The switches show the stored settings: only in tray, not with the system.
  await expect.poll(() => trayOnly(page).isChecked(), { timeout: WAIT }).toBe(true);
}

describe("the settings form", () => {
  it("toggles the switches with Space and Tab, keeps the edits when the save fails, and closes after a save", async () => {
    const page = await harness.openPage(await harness.newContext());
    await openSettings(page);
    expect(await settingsTab(page).count()).toBe(1);

    await trayOnly(page).focus();
    await page.keyboard.press("Space");
    await page.keyboard.press("Tab");
    expect(await withOs(page).evaluate((element) => element === document.activeElement)).toBe(true);
    await page.keyboard.press("Space");
    await expect.poll(() => withOs(page).isChecked(), { timeout: WAIT }).toBe(true);
    expect(await trayOnly(page).isChecked()).toBe(false);

    await setReply(page, "settings_save", { error: "The settings file is read-only" });
    await page.getByRole("button", { name: "Save" }).click();
    await expect.poll(() => page.getByRole("alert").textContent(), { timeout: WAIT }).toBe("The settings file is read-only");
    expect(await settingsTab(page).count()).toBe(1);
    expect(await withOs(page).isChecked()).toBe(true);
    expect(await trayOnly(page).isChecked()).toBe(false);
    await expect.poll(() => page.getByRole("button", { name: "Save" }).isEnabled(), { timeout: WAIT }).toBe(true);

    const stored = { autostart: true, minimized: false, lastSaved: 1_700_000_000, applicationVersion: "1.0.4" };
    await setReply(page, "settings_save", { result: stored });
    await page.getByRole("button", { name: "Save" }).click();
    await expect.poll(() => settingsTab(page).count(), { timeout: WAIT }).toBe(0);
    expect(await invoked(page, "settings_save")).toEqual([
      { request: { autostart: true, minimized: false } },
      { request: { autostart: true, minimized: false } },
    ]);
  });

  it("discards unsaved edits when closed with Cancel", async () => {
    const page = await harness.openPage(await harness.newContext());
    await openSettings(page);
    await withOs(page).focus();
    await page.keyboard.press("Space");
    await expect.poll(() => withOs(page).isChecked(), { timeout: WAIT }).toBe(true);
    await page.getByRole("button", { name: "Cancel" }).click();
    await expect.poll(() => settingsTab(page).count(), { timeout: WAIT }).toBe(0);

    await openSettings(page);
    expect(await withOs(page).isChecked()).toBe(false);
    expect(await invoked(page, "settings_save")).toEqual([]);
  });
});
