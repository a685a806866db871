import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanUpShells, click, containerButton, flush, manifest, renderShell, shellWith, type RenderedShell } from "./shell_fixture";

afterEach(cleanUpShells);

const explorer = manifest("explorer", {
  containers: [{ id: "side", title: "Explorer" }],
  views: [{ id: "tree", title: "Tree", container: "side" }],
});

async function openRegion(): Promise<RenderedShell> {
  shellWith([explorer]);
  const shell = await renderShell();
  await click(containerButton(shell, "Explorer"));
  return shell;
}

const region = (shell: RenderedShell) => shell.element.querySelector<HTMLElement>(".left-container-region")!;
const handle = (shell: RenderedShell) => shell.element.querySelector<HTMLElement>('[role="separator"][aria-label="Resize left container"]')!;
const shownWidth = (shell: RenderedShell) => region(shell).style.width;

function pointer(target: Element, type: string, clientX: number) {
  return flush(() => void target.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true, clientX, button: 0 })));
}

describe("left container region", () => {
  it("opens at 400 px with a focusable vertical handle, and keeps its width while closed", async () => {
    const shell = await openRegion();
    const separator = handle(shell);

    expect(shownWidth(shell)).toBe("400px");
    expect(separator.getAttribute("aria-orientation")).toBe("vertical");
    expect(separator.title).toBe("Drag to resize. Double-click to reset.");
    expect([separator.tabIndex, separator.getAttribute("aria-valuemin"), separator.getAttribute("aria-valuemax")]).toEqual([0, "220", "520"]);

    await flush(() => void separator.dispatchEvent(new KeyboardEvent("keydown", { bubbles: true, key: "End" })));
    await click(containerButton(shell, "Explorer"));
    expect(shownWidth(shell)).toBe("0px");
    await click(containerButton(shell, "Explorer"));
    expect(shownWidth(shell)).toBe("520px");
  });

  it.each(["pointerup", "pointercancel"])(
    "a drag of the handle with pointer capture resizes within 220 to 520 and %s restores the document",
    async (end) => {
      const shell = await openRegion();
      const separator = handle(shell);
      const capture = vi.fn();
      separator.setPointerCapture = capture;
      document.body.style.cursor = "progress";

      await pointer(separator, "pointerdown", 500);
      expect(capture).toHaveBeenCalled();
      expect([document.body.style.cursor, document.body.style.userSelect]).toEqual(["col-resize", "none"]);
      await pointer(separator, "pointermove", 555);
      expect(shownWidth(shell)).toBe("455px");
      await pointer(separator, "pointermove", 900);
      expect(shownWidth(shell)).toBe("520px");
      await pointer(separator, "pointermove", 0);
      expect(shownWidth(shell)).toBe("220px");
      await pointer(separator, end, 0);

      expect([document.body.style.cursor, document.body.style.userSelect]).toEqual(["progress", ""]);
      await pointer(separator, "pointermove", 600);
      expect(shownWidth(shell)).toBe("220px");
      document.body.style.cursor = "";
    },
  );

  it("a drag ends when the region closes", async () => {
    const shell = await openRegion();

    await pointer(handle(shell), "pointerdown", 500);
    await click(containerButton(shell, "Explorer"));

    expect([document.body.style.cursor, document.body.style.userSelect]).toEqual(["", ""]);
  });

  it("double-click resets to 400 and the keys step by 10 or jump to the ends", async () => {
    const shell = await openRegion();
    const separator = handle(shell);
    const press = (key: string) => flush(() => void separator.dispatchEvent(new KeyboardEvent("keydown", { bubbles: true, key })));

    await press("ArrowRight");
    expect(separator.getAttribute("aria-valuenow")).toBe("410");
    await press("Home");
    await press("ArrowLeft");
    expect(separator.getAttribute("aria-valuenow")).toBe("220");
    await flush(() => void separator.dispatchEvent(new MouseEvent("dblclick", { bubbles: true })));
    expect(shownWidth(shell)).toBe("400px");
  });
});
