import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ShellController } from "../../src/main/shell_controller";
import type { ShellState } from "../../src/main/shell_state";
import { deferred, settle } from "../fake_vantrel";
import { fakeHostFactory } from "./fake_host";
import {
  cleanUpShells,
  click,
  containerButton,
  flush,
  manifest,
  renderShell,
  shellWith,
  tabTitles,
} from "./shell_fixture";

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(cleanUpShells);

const doomed = manifest("doomed", {
  containers: [{ id: "side", title: "Doomed", location: "left" }],
  views: [{ id: "tree", title: "Tree", container: "side" }],
});
const kept = manifest("kept", { containers: [{ id: "side", title: "Kept", location: "left" }] });

describe("removal hand-shake", () => {
  it("deactivates, then closes tabs, containers and confirmations before answering the package manager", async () => {
    const fake = shellWith([doomed, kept]);
    const factory = fakeHostFactory();
    const controller = new ShellController(factory.create);
    controller.start();
    await settle();
    const host = factory.host();
    await controller.selectContainer("doomed:side");
    host.events.onOpenTab("doomed", { id: "t", title: "Doomed tab" });
    host.events.onOpenTab("kept", { id: "t", title: "Kept tab" });
    const doomedAnswer = host.events.onConfirmDialog("doomed", { message: "Delete?", danger: true });
    host.events.onConfirmDialog("kept", { message: "Keep?", danger: false });
    const deactivated = deferred();
    host.deactivation = () => deactivated.promise;

    // The shell's state at the moment it answers the package manager.
    let seen: ShellState | undefined;
    fake.reply("application_manager_stopped", () => {
      seen = controller.store.getSnapshot();
      return null;
    });
    fake.emit("application-manager://stopping", { applicationId: "doomed", requestId: "r-1" });
    await settle();
    expect(host.calls.at(-1)).toBe("deactivate doomed");
    expect(controller.store.getSnapshot().tabs.map((tab) => tab.key)).toEqual(["doomed:t", "kept:t"]);
    expect(fake.invoked("application_manager_stopped")).toEqual([]);

    deactivated.resolve();
    await settle();

    expect(fake.invoked("application_manager_stopped")).toEqual([{ requestId: "r-1", error: null }]);
    expect(seen!.tabs.map((tab) => tab.key)).toEqual(["kept:t"]);
    expect(seen!.catalog.viewContainers.map((container) => container.key)).toEqual(["kept:side"]);
    expect(seen!.selectedContainer).toBeNull();
    expect(seen!.confirmQueue.map((entry) => entry.request.message)).toEqual(["Keep?"]);
    await expect(doomedAnswer).resolves.toBe(false);
    controller.dispose();
  });

  it("the page shows what remains after the hand-shake", async () => {
    const fake = shellWith([doomed, kept]);
    const shell = await renderShell();
    await click(containerButton(shell, "Doomed"));
    await flush(() => {
      shell.host.events.onOpenTab("doomed", { id: "t", title: "Doomed tab", entry: "v.html", viewId: "tree" });
      shell.host.events.onOpenTab("kept", { id: "t", title: "Kept tab" });
    });

    await flush(() => fake.emit("application-manager://stopping", { applicationId: "doomed", requestId: "r-1" }));

    expect(tabTitles(shell)).toEqual(["Welcome", "Kept tab"]);
    expect(containerButton(shell, "Doomed")).toBeNull();
    expect(containerButton(shell, "Kept")).not.toBeNull();
    expect(shell.element.querySelector(".left-container")).toBeNull();
  });

  it("answers with the error text when a step throws", async () => {
    const fake = shellWith([doomed]);
    const shell = await renderShell();
    shell.host.deactivation = async () => {
      throw new Error("worker did not stop");
    };

    await flush(() => fake.emit("application-manager://stopping", { applicationId: "doomed", requestId: "r-2" }));

    expect(fake.invoked("application_manager_stopped")).toEqual([{ requestId: "r-2", error: "Error: worker did not stop" }]);
  });
});

describe("confirmations", () => {
  it("shows the oldest first and settles each answer", async () => {
    shellWith([]);
    const shell = await renderShell();
    let first: Promise<boolean> | undefined;
    let second: Promise<boolean> | undefined;
    await flush(() => {
      first = shell.host.events.onConfirmDialog("a", { title: "Remove", message: "Line 1\nLine 2", confirmLabel: "Remove", danger: true });
      second = shell.host.events.onConfirmDialog("b", { message: "<b>second</b>", danger: false });
    });
    const dialog = () => shell.element.querySelector(".system-dialog");

    expect(dialog()!.querySelector("h2")!.textContent).toBe("Remove");
    expect(dialog()!.querySelector(".system-dialog__message")!.textContent).toBe("Line 1\nLine 2");
    expect(dialog()!.querySelector(".system-dialog__confirm--danger")!.textContent).toBe("Remove");
    expect(document.activeElement!.textContent).toBe("Cancel");
    await click(dialog()!.querySelector(".system-dialog__confirm"));
    await expect(first).resolves.toBe(true);

    expect(dialog()!.querySelector("h2")!.textContent).toBe("Confirm action");
    expect(dialog()!.querySelector(".system-dialog__message")!.textContent).toBe("<b>second</b>");
    expect(dialog()!.querySelector(".system-dialog__confirm")!.textContent).toBe("Confirm");
    await flush(() => {
      window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" }));
    });
    await expect(second).resolves.toBe(false);
    expect(dialog()).toBeNull();
  });

  it("answers every pending confirmation with no when the shell goes away", async () => {
    shellWith([]);
    const shell = await renderShell();
    let pending: Promise<boolean> | undefined;
    await flush(() => {
      pending = shell.host.events.onConfirmDialog("a", { message: "Sure?", danger: false });
    });

    shell.unmount();

    await expect(pending).resolves.toBe(false);
  });
});
