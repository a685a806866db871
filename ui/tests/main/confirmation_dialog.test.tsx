import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cleanUpShells, flush, renderShell, shellWith } from "./shell_fixture";

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(cleanUpShells);

describe("confirmation dialog", () => {
  it("is a modal alert dialog named by its title and described by its message", async () => {
    shellWith([]);
    const shell = await renderShell();
    await flush(() => void shell.host.events.onConfirmDialog("a", { title: "", message: "Delete?", cancelLabel: "Keep", danger: false }));

    const dialog = shell.element.querySelector<HTMLElement>('.system-dialog [role="alertdialog"]')!;
    expect(dialog.getAttribute("aria-modal")).toBe("true");
    expect(document.getElementById(dialog.getAttribute("aria-labelledby")!)!.textContent).toBe("Confirm action");
    expect(document.getElementById(dialog.getAttribute("aria-describedby")!)!.textContent).toBe("Delete?");
    expect(Array.from(dialog.querySelectorAll("button"), (button) => button.textContent)).toEqual(["Keep", "Confirm"]);
  });

  it("leaves the focus where the user put it while the shell changes around it", async () => {
    shellWith([]);
    const shell = await renderShell();
    await flush(() => void shell.host.events.onConfirmDialog("a", { message: "Sure?", danger: true }));
    const confirm = shell.element.querySelector<HTMLButtonElement>(".system-dialog__confirm--danger")!;
    confirm.focus();

    await flush(() => shell.host.events.onError("a", "something happened"));
    expect(shell.element.querySelector(".output-panel")).not.toBeNull();

    expect(document.activeElement).toBe(confirm);
  });

  it("shows the next entry at once with the focus on its cancel button", async () => {
    shellWith([]);
    const shell = await renderShell();
    await flush(() => {
      void shell.host.events.onConfirmDialog("a", { title: "First", message: "1", danger: false });
      void shell.host.events.onConfirmDialog("b", { title: "Second", message: "2", danger: false, cancelLabel: "No" });
    });

    await flush(() => {
      window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" }));
    });

    expect(shell.element.querySelector(".system-dialog h2")!.textContent).toBe("Second");
    expect(document.activeElement!.textContent).toBe("No");
  });
});
