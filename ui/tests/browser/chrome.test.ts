// The shell's use of the native side from a real page: the window controls, and the tab bar's
// native context menu shown where the pointer is, whose chosen item closes tabs.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { nativeCalls, startHarness, WAIT, type Harness } from "./browser_harness";

let harness: Harness;
beforeAll(async () => {
  harness = await startHarness();
});
afterAll(() => harness?.close());

describe("the shell's native operations", () => {
  it("asks its window to minimize, maximize and close", async () => {
    const page = await harness.openPage(await harness.newContext());
    for (const name of ["Minimize window", "Maximize window", "Close window"]) {
      await page.getByRole("button", { name }).click();
    }
    await expect
      .poll(async () => (await nativeCalls(page)).windowCalls, { timeout: WAIT })
      .toEqual(["minimize", "toggleMaximize", "close"]);
  });

  it("shows the tab menu at the pointer and closes the other tabs when that item is chosen", async () => {
    const page = await harness.openPage(await harness.newContext(), { popupChoice: "closeOtherTabs" });
    await page.getByRole("button", { name: "Board" }).click();
    const board = page.getByRole("tab", { name: "Board" });
    await board.waitFor();
    await expect.poll(() => page.getByRole("tab").allTextContents(), { timeout: WAIT }).toEqual(["Welcome", "Board"]);

    const box = (await board.boundingBox())!;
    const [x, y] = [Math.round(box.x + 10), Math.round(box.y + 8)];
    await page.mouse.click(x, y, { button: "right" });
    await expect.poll(() => page.getByRole("tab").allTextContents(), { timeout: WAIT }).toEqual(["Board"]);
    const { menuCalls } = await nativeCalls(page);
    expect(menuCalls[0]).toBe("create 1 Close Tab, Close Tabs to the Right, Close Other Tabs, Close All Tabs");
    expect(menuCalls).toContain(`popup 1 ${x} ${y}`);
  });
});
