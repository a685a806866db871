// The pop-up menu functions of the page interface wrapper, against the fake shell.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { FakeVantrel } from "./fake_vantrel";
import {
  PageInterfaceMissing,
  createPopupMenu,
  popupMenu,
  releasePopupMenu,
  setPopupMenuItemEnabled,
} from "../src/vantrel";

describe("pop-up menus", () => {
  let fake: FakeVantrel;
  beforeEach(() => {
    fake = new FakeVantrel().install();
  });
  afterEach(() => FakeVantrel.uninstall());

  it("shows the items as they stand and answers with the chosen id, or null when dismissed", async () => {
    const menu = await createPopupMenu([
      { id: "close", text: "Close Tab" },
      { id: "right", text: "Close Tabs to the Right", enabled: false },
    ]);
    await setPopupMenuItemEnabled(menu, "right", true);
    await setPopupMenuItemEnabled(menu, "close", false);

    const chosen = popupMenu(menu, 12, 34);
    const shown = fake.shownPopup()!;
    expect(shown).toMatchObject({ menuId: menu, x: 12, y: 34 });
    expect(shown.items).toEqual([
      { id: "close", text: "Close Tab", enabled: false },
      { id: "right", text: "Close Tabs to the Right", enabled: true },
    ]);
    expect(() => shown.choose("close")).toThrow();
    shown.choose("right");
    await expect(chosen).resolves.toBe("right");

    const dismissed = popupMenu(menu, 0, 0);
    fake.shownPopup()!.choose(null);
    await expect(dismissed).resolves.toBeNull();
  });

  it("dismisses a shown menu on the next pop-up and on its release, and then knows it no more", async () => {
    const menu = await createPopupMenu([{ id: "close", text: "Close Tab" }]);
    const first = popupMenu(menu, 0, 0);
    const second = popupMenu(menu, 5, 5);
    await expect(first).resolves.toBeNull();
    await releasePopupMenu(menu);
    await expect(second).resolves.toBeNull();
    expect(fake.popups).toEqual([]);
    await expect(popupMenu(menu, 0, 0)).rejects.toBe(`unknown menu: ${menu}`);
    await expect(releasePopupMenu(menu)).rejects.toBe(`unknown menu: ${menu}`);
    await expect(setPopupMenuItemEnabled(menu, "close", true)).rejects.toBe(`unknown menu: ${menu}`);
  });

  it("passes a failure's text on, and refuses outside the shell", async () => {
    fake.menuFailures.create = "Command menu|new not allowed by ACL";
    await expect(createPopupMenu([])).rejects.toBe("Command menu|new not allowed by ACL");
    FakeVantrel.uninstall();
    await expect(createPopupMenu([])).rejects.toBeInstanceOf(PageInterfaceMissing);
  });
});
