// The tab bar's native menu: made once, enabled per use, answered by closing a set of tabs.
import { afterEach, describe, expect, it } from "vitest";
import { TabMenu } from "../../src/main/tab_menu";
import { deferred, FakeVantrel, settle } from "../fake_vantrel";

afterEach(() => FakeVantrel.uninstall());

function menuWith(fake: FakeVantrel) {
  const errors: string[] = [];
  const closed: string[][] = [];
  const menu = new TabMenu((text) => errors.push(text));
  let shown = ["welcome", "settings", "a:1", "a:2"];
  const use = (key: string, x = 10, y = 20) =>
    menu.open({ key, x, y, shown: () => shown, close: (keys) => closed.push(keys) });
  return { fake, menu, errors, closed, use, setShown: (keys: string[]) => (shown = keys) };
}

describe("tab menu", () => {
  it("is made once with its four items and enables each item by its set on every use", async () => {
    const { fake, use } = menuWith(new FakeVantrel().install());

    await use("a:2");
    const [menu] = fake.menus;
    expect(menu.items.map((item) => item.text)).toEqual(["Close Tab", "Close Tabs to the Right", "Close Other Tabs", "Close All Tabs"]);
    expect(Object.fromEntries(menu.enabled)).toEqual({ closeTab: true, closeTabsToTheRight: false, closeOtherTabs: true, closeAllTabs: true });

    await use("settings", 5, 6);
    expect(menu.enabled.get("closeTabsToTheRight")).toBe(true);
    expect(fake.calls.filter((call) => call.startsWith("menu"))).toEqual([
      "menu create Close Tab, Close Tabs to the Right, Close Other Tabs, Close All Tabs",
      "menu popup 1 10 20",
      "menu popup 1 5 6",
    ]);
  });

  it("closes the chosen item's tabs last first", async () => {
    const fake = new FakeVantrel().install();
    fake.popupAnswer = async () => "closeOtherTabs";
    const { use, closed } = menuWith(fake);

    await use("settings");

    expect(closed).toEqual([["a:2", "a:1", "welcome"]]);
  });

  it("a use overtaken by another, or whose tab has gone, shows nothing", async () => {
    const fake = new FakeVantrel().install();
    const made = deferred();
    fake.menuGate = made.promise;
    const { use, setShown, closed } = menuWith(fake);

    const first = use("a:1");
    const second = use("a:2");
    setShown(["welcome", "a:1"]);
    made.resolve();
    await Promise.all([first, second]);

    expect(fake.calls.filter((call) => call.startsWith("menu"))).toEqual([
      "menu create Close Tab, Close Tabs to the Right, Close Other Tabs, Close All Tabs",
    ]);
    expect(closed).toEqual([]);
  });

  it("writes failures to open and to release it as error lines", async () => {
    const fake = new FakeVantrel().install();
    fake.menuOverrides = {
      create: async () => {
        throw new Error("no display");
      },
    };
    const { menu, use, errors } = menuWith(fake);

    await use("a:1");
    fake.menuOverrides = {};
    await use("a:1");
    fake.menuOverrides = {
      release: async () => {
        throw "menu 1 is gone";
      },
    };
    menu.release();
    await settle();

    expect(errors).toEqual(["Could not open tab menu: Error: no display", "Could not release tab menu: menu 1 is gone"]);
    expect(fake.menus).toHaveLength(1);
  });

  it("releases the menu once it exists, also when it is still being made, and is not made again", async () => {
    const fake = new FakeVantrel().install();
    const { menu, use } = menuWith(fake);
    menu.release();
    await use("a:1");
    expect(fake.menus).toHaveLength(0);

    const second = menuWith(fake);
    const pending = second.use("a:1");
    second.menu.release();
    await pending;
    await settle();

    expect(fake.menus.map((made) => made.released)).toEqual([true]);
    expect(fake.calls.filter((call) => call.startsWith("menu popup"))).toEqual([]);
  });
});
