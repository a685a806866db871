// Pictures of the workbench in each theme, with two applications, the Notes container open, the
// Board view's tab and the output panel, for people to look at (the README shows the dark one).
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { artifactPath, startHarness, WAIT, type Harness } from "./browser_harness";

let harness: Harness;
beforeAll(async () => {
  harness = await startHarness();
});
afterAll(() => harness?.close());

async function furnishedWorkbench(page: Page): Promise<void> {
  // A center container's view opens in a tab and closes the left container: Board comes first.
  await page.getByRole("button", { name: "Board" }).click();
  await page.getByRole("tab", { name: "Board" }).waitFor();
  await page.getByRole("button", { name: "Notes" }).click();
  await page.getByRole("button", { name: "Console" }).click();
  await page.getByRole("tab", { name: "LOG" }).click();
  await page.locator(".output-panel__body").getByText("[application:fixture.board] activated").waitFor();
  const views = page.locator("iframe.view-frame");
  await expect.poll(() => views.count(), { timeout: WAIT }).toBe(2);
  for (const view of await views.all()) await view.contentFrame().locator("body[data-connected]").waitFor();
}

describe("the workbench", () => {
  it.each(["dark", "light"] as const)("is pictured in the %s theme", async (theme) => {
    const page = await harness.openPage(await harness.newContext());
    if (theme === "light") await page.getByRole("button", { name: "Switch to light theme" }).click();
    await expect.poll(() => page.evaluate(() => document.documentElement.dataset.theme), { timeout: WAIT }).toBe(theme);
    await furnishedWorkbench(page);
    // The pointer rests away from every control, so that nothing is drawn hovered.
    await page.mouse.move(640, 790);
    await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
    await page.screenshot({ path: await artifactPath(`workbench-${theme}.png`) });
  });
});
