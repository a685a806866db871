// The shell theme across pages of one origin: the main window's page and an application window's
// title bar follow each other through local storage.
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startHarness, WAIT, type Harness } from "./browser_harness";

let harness: Harness;
beforeAll(async () => {
  harness = await startHarness();
});
afterAll(() => harness?.close());

const theme = (page: Page) => page.evaluate(() => document.documentElement.dataset.theme);
const background = (page: Page) => page.evaluate(() => getComputedStyle(document.body).backgroundColor);

describe("the theme switch", () => {
  it("changes the theme of an application window's page too", async () => {
    const context = await harness.newContext();
    const main = await harness.openPage(context);
    const frame = await harness.openPage(context, { label: "frame-application-fixture.notes-1", title: "Notes" });
    await expect.poll(() => frame.locator(".app-bar__window-title").textContent(), { timeout: WAIT }).toBe("Notes");
    expect([await theme(main), await theme(frame)]).toEqual(["dark", "dark"]);
    const darkBackground = await background(frame);

    await main.getByRole("button", { name: "Switch to light theme" }).click();
    await expect.poll(() => theme(frame), { timeout: WAIT }).toBe("light");
    expect(await theme(main)).toBe("light");
    expect(await background(frame)).not.toBe(darkBackground);

    await main.getByRole("button", { name: "Switch to dark theme" }).click();
    await expect.poll(() => theme(frame), { timeout: WAIT }).toBe("dark");
    expect(await background(frame)).toBe(darkBackground);

    // A page opened later starts in the stored theme.
    await main.getByRole("button", { name: "Switch to light theme" }).click();
    const later = await harness.openPage(context, { label: "frame-application-fixture.notes-2", title: "Notes" });
    expect(await theme(later)).toBe("light");
  });

  it("carries the shell's colours into the open views", async () => {
    const page = await harness.openPage(await harness.newContext());
    await page.getByRole("button", { name: "Notes" }).click();
    const view = page.frameLocator("iframe.view-frame").locator("body[data-connected]");
    await view.waitFor();
    const viewBackground = () => view.evaluate((body) => getComputedStyle(body).backgroundColor);
    const shellBackground = () =>
      page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue("--surface-app").trim());

    const dark = await viewBackground();
    await page.getByRole("button", { name: "Switch to light theme" }).click();
    await expect.poll(viewBackground, { timeout: WAIT }).not.toBe(dark);
    expect(await page.evaluate((colour) => {
      const probe = document.createElement("div");
      probe.style.color = colour;
      document.body.append(probe);
      const resolved = getComputedStyle(probe).color;
      probe.remove();
      return resolved;
    }, await shellBackground())).toBe(await viewBackground());
  });
});
