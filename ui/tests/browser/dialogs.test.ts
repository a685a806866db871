// The confirmation dialog: Cancel has the focus, Escape answers no, queued confirmations show one
// after another in the order they were asked, and the Settings view's Uninstall goes through it.
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { focusedName, invoked, startHarness, WAIT, type Harness } from "./browser_harness";

let harness: Harness;
beforeAll(async () => {
  harness = await startHarness();
});
afterAll(() => harness?.close());

const dialog = (page: Page) => page.getByRole("alertdialog");
const dialogTitle = (page: Page) => page.locator(".system-dialog__title").textContent();

async function runHelpItem(page: Page, label: string): Promise<void> {
  await page.getByRole("button", { name: "Help" }).click();
  await page.getByRole("menuitem", { name: label }).click();
}

describe("the confirmation dialog", () => {
  it("shows two queued confirmations in order, each with the focus on Cancel, and Escape answers no", async () => {
    const page = await harness.openPage(await harness.newContext());
    await runHelpItem(page, "Ask Twice");

    await expect.poll(() => dialogTitle(page), { timeout: WAIT }).toBe("First question");
    expect(await dialog(page).count()).toBe(1);
    await expect(page.locator(".system-dialog__message").textContent()).resolves.toBe("Keep the first note?");
    await expect.poll(() => focusedName(page), { timeout: WAIT }).toBe("Cancel");
    await page.keyboard.press("Escape");

    await expect.poll(() => dialogTitle(page), { timeout: WAIT }).toBe("Second question");
    await expect.poll(() => focusedName(page), { timeout: WAIT }).toBe("Cancel");
    await dialog(page).getByRole("button", { name: "Confirm" }).click();

    await expect.poll(() => dialog(page).count(), { timeout: WAIT }).toBe(0);
    await expect
      .poll(() => invoked(page, "application_storage_write"), { timeout: WAIT })
      .toEqual([{ applicationId: "fixture.notes", key: "answers", value: [false, true] }]);
  });

  it("asks before the Settings view uninstalls an application", async () => {
    const page = await harness.openPage(await harness.newContext());
    await page.getByRole("button", { name: "Settings", exact: true }).click();
    const uninstall = page.getByRole("button", { name: "Uninstall Notes" });

    await uninstall.click();
    await expect.poll(() => dialogTitle(page), { timeout: WAIT }).toBe("Uninstall application");
    await expect.poll(() => focusedName(page), { timeout: WAIT }).toBe("Cancel");
    await page.keyboard.press("Escape");
    await expect.poll(() => dialog(page).count(), { timeout: WAIT }).toBe(0);
    await expect.poll(() => uninstall.isEnabled(), { timeout: WAIT }).toBe(true);
    expect(await invoked(page, "application_manager_remove")).toEqual([]);

    await uninstall.click();
    await dialog(page).getByRole("button", { name: "Uninstall" }).click();
    await expect
      .poll(() => invoked(page, "application_manager_remove"), { timeout: WAIT })
      .toEqual([{ folder: "notes" }]);
    expect(await dialog(page).count()).toBe(0);
  });
});
