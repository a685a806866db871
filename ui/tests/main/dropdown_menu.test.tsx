import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, describe, expect, it } from "vitest";
import { DropdownMenu, type DropdownMenuItem } from "../../src/main/DropdownMenu";

declare global {
  var IS_REACT_ACT_ENVIRONMENT: boolean;
}
globalThis.IS_REACT_ACT_ENVIRONMENT = true;

let root: Root | undefined;
let host: HTMLElement | undefined;
let outside: HTMLButtonElement | undefined;

afterEach(() => {
  if (root) act(() => root?.unmount());
  host?.remove();
  outside?.remove();
  root = host = outside = undefined;
});

const chosen: string[] = [];
const item = (id: string, group: string, extra: Partial<DropdownMenuItem> = {}): DropdownMenuItem => ({
  id,
  label: id,
  group,
  action: () => chosen.push(id),
  ...extra,
});

const ITEMS = [
  item("Archive", "a", { enabled: false }),
  item("Welcome", "a"),
  item("Docs", "b"),
  item("Download", "b", { selected: true }),
  item("wiki", "b", { selected: false }),
  item("Zebra", "c", { enabled: false }),
];

function renderMenu(props: Partial<Parameters<typeof DropdownMenu>[0]> = {}) {
  chosen.length = 0;
  host = document.createElement("div");
  document.body.appendChild(host);
  outside = document.createElement("button");
  document.body.appendChild(outside);
  root = createRoot(host);
  act(() => root?.render(<DropdownMenu label="Help" items={ITEMS} {...props} />));
  const trigger = host.querySelector<HTMLButtonElement>(".menu-dropdown__trigger")!;
  trigger.getBoundingClientRect = () => ({ left: 40, top: 4, right: 90, bottom: 30, width: 50, height: 26, x: 40, y: 4, toJSON() {} });
  return trigger;
}

function openMenu(): HTMLButtonElement {
  const trigger = renderMenu();
  act(() => trigger.click());
  return trigger;
}

const menu = () => document.querySelector<HTMLElement>(".menu-dropdown");
const focusedLabel = () => (document.activeElement as HTMLElement | null)?.textContent;
const press = (key: string, init: KeyboardEventInit = {}) =>
  act(() => {
    document.activeElement!.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...init }));
  });

describe("drop-down menu", () => {
  it("opens below its trigger at the end of the document with the first enabled item focused", () => {
    const trigger = renderMenu();
    expect(trigger.textContent).toBe("Help");
    expect(trigger.title).toBe("Help");
    expect(trigger.getAttribute("aria-haspopup")).toBe("menu");

    act(() => trigger.click());

    expect(trigger.getAttribute("aria-expanded")).toBe("true");
    expect(document.body.lastElementChild).toBe(menu());
    expect(menu()!.getAttribute("role")).toBe("menu");
    expect(menu()!.style).toMatchObject({ left: "40px", top: "34px", width: "280px", maxHeight: `${window.innerHeight - 42}px` });
    expect(focusedLabel()).toBe("Welcome");
  });

  it("draws separators between groups, radio items with their state, and disabled items", () => {
    openMenu();
    const entries = Array.from(menu()!.children, (child) =>
      child.getAttribute("role") === "separator"
        ? "---"
        : `${child.textContent} ${child.getAttribute("role")}${child.hasAttribute("aria-checked") ? `=${child.getAttribute("aria-checked")}` : ""}${(child as HTMLButtonElement).disabled ? " disabled" : ""}`,
    );
    expect(entries).toEqual([
      "Archive menuitem disabled",
      "Welcome menuitem",
      "---",
      "Docs menuitem",
      "Download menuitemradio=true",
      "wiki menuitemradio=false",
      "---",
      "Zebra menuitem disabled",
    ]);
    expect(Array.from(menu()!.querySelectorAll("button"), (button) => button.tabIndex)).toEqual([-1, -1, -1, -1, -1, -1]);
  });

  it.each([
    ["ArrowDown moves on", ["ArrowDown"], "Docs"],
    ["ArrowUp wraps past disabled items to the last enabled", ["ArrowUp"], "wiki"],
    ["ArrowDown wraps from the last enabled to the first", ["End", "ArrowDown"], "Welcome"],
    ["End and Home", ["End", "Home"], "Welcome"],
    ["type-ahead searches after the focused item", ["d", "d"], "Download"],
    ["type-ahead wraps around and ignores case", ["End", "W"], "Welcome"],
    ["a character that no item begins with stays put", ["ArrowDown", "q"], "Docs"],
  ])("keys: %s", (_case, keys, expected) => {
    openMenu();
    for (const key of keys) press(key);
    expect(focusedLabel()).toBe(expected);
  });

  it("type-ahead ignores characters typed with Ctrl, Alt or Meta", () => {
    openMenu();
    for (const modifier of ["ctrlKey", "altKey", "metaKey"]) press("d", { [modifier]: true });
    expect(focusedLabel()).toBe("Welcome");
  });

  it.each(["Escape", "Tab"])("%s closes the menu and gives the focus back to the trigger", (key) => {
    const trigger = renderMenu();
    act(() => trigger.click());
    press(key);
    expect(menu()).toBeNull();
    expect(document.activeElement).toBe(trigger);
    expect(trigger.getAttribute("aria-expanded")).toBe("false");
  });

  it("opens from the trigger with the arrows and closes with Escape", () => {
    const trigger = renderMenu();
    trigger.focus();
    press("ArrowUp");
    expect(focusedLabel()).toBe("Welcome");
    act(() => trigger.focus());
    press("Escape");
    expect(menu()).toBeNull();
  });

  it("a click on an item closes the menu, refocuses the trigger and runs the action", () => {
    const trigger = renderMenu();
    act(() => trigger.click());
    const docs = Array.from(menu()!.querySelectorAll("button")).find((button) => button.textContent === "Docs")!;
    act(() => {
      docs.dispatchEvent(new MouseEvent("mousemove", { bubbles: true }));
    });
    expect(focusedLabel()).toBe("Docs");

    act(() => docs.click());

    expect(chosen).toEqual(["Docs"]);
    expect(menu()).toBeNull();
    expect(document.activeElement).toBe(trigger);
  });

  it("moving the pointer over a disabled item leaves the focus where it is", () => {
    openMenu();
    act(() => {
      menu()!.querySelector("button")!.dispatchEvent(new MouseEvent("mousemove", { bubbles: true }));
    });
    expect(focusedLabel()).toBe("Welcome");
  });

  it.each<[string, () => void]>([
    ["a press outside", () => outside!.dispatchEvent(new MouseEvent("pointerdown", { bubbles: true }))],
    ["the focus moving outside", () => outside!.focus()],
    ["the window losing the focus", () => window.dispatchEvent(new Event("blur"))],
    ["a resized window", () => window.dispatchEvent(new Event("resize"))],
  ])("closes on %s, and the trigger keeps no focus it did not have", (_case, happen) => {
    const trigger = renderMenu();
    act(() => trigger.click());
    act(happen);
    expect(menu()).toBeNull();
    expect(document.activeElement).not.toBe(trigger);
  });

  it("a press outside is seen before the pressed element's own handlers", () => {
    const trigger = renderMenu();
    act(() => trigger.click());
    let openWhenPressed: boolean | undefined;
    outside!.addEventListener("pointerdown", (event) => {
      openWhenPressed = menu() !== null;
      event.stopPropagation();
    });
    act(() => {
      outside!.dispatchEvent(new MouseEvent("pointerdown", { bubbles: true }));
    });
    expect(openWhenPressed).toBe(true);
    expect(menu()).toBeNull();
  });

  it("stays open for presses on the menu and the trigger; a click on the trigger toggles it", () => {
    const trigger = renderMenu();
    act(() => trigger.click());
    act(() => {
      menu()!.dispatchEvent(new MouseEvent("pointerdown", { bubbles: true }));
      trigger.dispatchEvent(new MouseEvent("pointerdown", { bubbles: true }));
    });
    expect(menu()).not.toBeNull();
    act(() => trigger.click());
    expect(menu()).toBeNull();
  });

  it("opens to the right when asked, and marks a selected trigger", () => {
    const trigger = renderMenu({ placement: "right", triggerClassName: "application-bar__button", triggerSelected: true, trigger: <i>icon</i> });
    expect(trigger.className).toBe(
      "menu-dropdown__trigger application-bar__button menu-dropdown__trigger--selected application-bar__button--selected",
    );
    expect(trigger.textContent).toBe("icon");
    act(() => trigger.click());
    expect(menu()!.style).toMatchObject({ left: "94px", top: "4px" });
  });
});
