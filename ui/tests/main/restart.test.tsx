import { act, StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { MainShell } from "../../src/main/MainShell";
import { ShellController } from "../../src/main/shell_controller";
import { deferred, FakeVantrel, settle } from "../fake_vantrel";
import { fakeHostFactory } from "./fake_host";
import { installLayout } from "./fake_layout";
import { cleanUpShells, flush, manifest } from "./shell_fixture";

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(cleanUpShells);

const containerIds = (controller: ShellController) =>
  controller.store.getSnapshot().catalog.viewContainers.map((container) => container.key);

describe("a shell started again after it was disposed", () => {
  it("listens, discovers and confirms again, and drops what the first start left pending", async () => {
    const firstAnswer = deferred<unknown>();
    const answers: (() => unknown)[] = [
      () => firstAnswer.promise,
      () => ({ applications: [manifest("second", { containers: [{ id: "side" }] })], diagnostics: [] }),
      () => ({ applications: [manifest("changed", { containers: [{ id: "side" }] })], diagnostics: [] }),
    ];
    const fake = new FakeVantrel().reply("discover_applications", () => answers.shift()!()).install();
    const factory = fakeHostFactory();
    const controller = new ShellController(factory.create);

    controller.start();
    const firstHost = factory.host();
    controller.dispose();
    controller.start();
    await settle();
    const secondHost = factory.host();

    expect(secondHost).not.toBe(firstHost);
    expect(firstHost.calls).toEqual(["start", "dispose"]);
    expect(containerIds(controller)).toEqual(["second:side"]);
    // Only the second start's listeners remain registered.
    expect(fake.listeners.get("application-manager://changed")).toHaveLength(1);
    expect(fake.listeners.get("application-manager://stopping")).toHaveLength(1);

    // The first start's discovery answers late: it changes nothing.
    firstAnswer.resolve({ applications: [manifest("stale", { containers: [{ id: "side" }] })], diagnostics: [] });
    await settle();
    expect(containerIds(controller)).toEqual(["second:side"]);

    fake.emit("application-manager://changed", null);
    await settle();
    expect(fake.invoked("discover_applications")).toHaveLength(3);
    expect(containerIds(controller)).toEqual(["changed:side"]);
    expect(secondHost.calls).toContain("resumeDiscovery");

    const answer = controller.confirm("changed", { message: "Go on?", danger: false });
    expect(controller.store.getSnapshot().confirmQueue).toHaveLength(1);
    controller.dispose();
    await expect(answer).resolves.toBe(false);
    expect(fake.listeners.get("application-manager://changed")).toHaveLength(0);
  });

  it("under StrictMode shows the discovered applications and follows package changes", async () => {
    let applications = [manifest("first", { containers: [{ title: "First" }] })];
    const fake = new FakeVantrel().reply("discover_applications", () => ({ applications, diagnostics: [] })).install();
    installLayout(10);
    const element = document.createElement("div");
    document.body.appendChild(element);
    const root = createRoot(element);
    const factory = fakeHostFactory();
    await act(async () =>
      root.render(
        <StrictMode>
          <MainShell createHost={factory.create} />
        </StrictMode>,
      ),
    );
    await flush();
    const button = (label: string) => element.querySelector(`.application-bar__button[aria-label="${label}"]`);

    expect(button("First")).not.toBeNull();
    expect(element.querySelector(".status-bar__text")!.textContent).toBe("Ready");
    expect(fake.invoked("main_ready")).toHaveLength(1);

    applications = [manifest("next", { containers: [{ title: "Next" }] })];
    await flush(() => fake.emit("application-manager://changed", null));
    expect(button("Next")).not.toBeNull();
    expect(button("First")).toBeNull();

    act(() => root.unmount());
    element.remove();
    expect(factory.host().calls.at(-1)).toBe("dispose");
  });
});
