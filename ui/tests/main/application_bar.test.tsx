import { afterEach, describe, expect, it } from "vitest";
import { cleanUpShells, click, containerButton, flush, manifest, renderShell, shellWith, type RenderedShell } from "./shell_fixture";

afterEach(cleanUpShells);

// One application with ten left containers "Tool 0" to "Tool 9", one view each.
const toolbox = manifest("toolbox", {
  containers: Array.from({ length: 10 }, (_, i) => ({ id: `t${i}`, title: `Tool ${i}` })),
  views: Array.from({ length: 10 }, (_, i) => ({ id: `v${i}`, title: `View ${i}`, container: `t${i}` })),
});

const containerButtons = (shell: RenderedShell) =>
  Array.from(shell.element.querySelectorAll(".application-bar__containers > button"), (button) => button.getAttribute("aria-label"));
const moreButton = (shell: RenderedShell) => shell.element.querySelector('.application-bar button[aria-label="More applications"]');
const menuItems = () =>
  Array.from(document.querySelectorAll('[role="menuitemradio"]'), (item) => [item.textContent, item.getAttribute("aria-checked")]);

describe("application bar", () => {
  it("with 10 containers and room for 6 slots shows 5 buttons and the other 5 in the More applications menu", async () => {
    shellWith([toolbox]);
    const shell = await renderShell({ applicationSlots: 6 });

    expect(containerButtons(shell)).toEqual(["Tool 0", "Tool 1", "Tool 2", "Tool 3", "Tool 4", "More applications"]);
    await click(moreButton(shell));
    expect(menuItems()).toEqual([
      ["Tool 5", "false"],
      ["Tool 6", "false"],
      ["Tool 7", "false"],
      ["Tool 8", "false"],
      ["Tool 9", "false"],
    ]);

    await click(document.querySelectorAll('[role="menuitemradio"]')[2]);
    expect(shell.element.querySelector(".left-container")!.getAttribute("aria-label")).toBe("Tool 7");
    expect(moreButton(shell)!.classList.contains("application-bar__button--selected")).toBe(true);
    await click(moreButton(shell));
    expect(menuItems()[2]).toEqual(["Tool 7", "true"]);
  });

  it("measures again when its size changes", async () => {
    shellWith([toolbox]);
    const shell = await renderShell({ applicationSlots: 3 });
    expect(containerButtons(shell)).toEqual(["Tool 0", "Tool 1", "More applications"]);

    await flush(() => shell.layout.setApplicationSlots(10));
    expect(containerButtons(shell)).toHaveLength(10);
    expect(moreButton(shell)).toBeNull();

    await flush(() => shell.layout.setApplicationSlots(0));
    expect(containerButtons(shell)).toEqual(["More applications"]);
  });

  it("labels a container with a blank title by its application's name, and its left container has no header", async () => {
    shellWith([
      manifest("notes", {
        containers: [{ id: "side", title: "  ", icon: "vantrel:notebook" }],
        views: [{ id: "list", title: "List", container: "side" }],
      }),
    ]);
    const shell = await renderShell();
    const button = containerButton(shell, "Application notes")!;
    expect(button.getAttribute("title")).toBe("Application notes");
    expect(button.querySelector(".codicon-notebook")).not.toBeNull();

    await click(button);

    expect(button.getAttribute("aria-pressed")).toBe("true");
    const container = shell.element.querySelector(".left-container")!;
    expect(container.getAttribute("aria-label")).toBe("Application notes");
    expect(container.querySelector(".left-container__header")).toBeNull();
    expect(container.querySelector("iframe")!.title).toBe("Application notes: List");
  });

  it("the Settings button opens Settings and is pressed while Settings is the active tab", async () => {
    shellWith([]);
    const shell = await renderShell();
    const settings = containerButton(shell, "Settings")!;
    expect(settings.querySelector(".codicon-settings-gear")).not.toBeNull();

    await click(settings);
    expect(settings.getAttribute("aria-pressed")).toBe("true");
    await click(shell.element.querySelector('.tab-bar [role="tab"][title="Welcome"]'));
    expect(settings.getAttribute("aria-pressed")).toBe("false");
  });
});
