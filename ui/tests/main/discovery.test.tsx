import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { deferred, FakeVantrel } from "../fake_vantrel";
import {
  cleanUpShells,
  click,
  containerButton,
  flush,
  logLines,
  manifest,
  renderShell,
  shellWith,
  statusText,
} from "./shell_fixture";

let errors: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  errors = vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(cleanUpShells);

async function openConsole(shell: Awaited<ReturnType<typeof renderShell>>): Promise<void> {
  await click(Array.from(shell.element.querySelectorAll(".status-bar button")).find((b) => b.textContent === "Console"));
}

describe("discovery", () => {
  it("starts the host, listens for the package manager, then discovers", async () => {
    const fake = shellWith([]);
    const shell = await renderShell();

    expect(shell.host.calls[0]).toBe("start");
    expect(fake.calls).toEqual(
      expect.arrayContaining([
        "listen application-manager://stopping",
        "listen application-manager://changed",
        "invoke discover_applications",
        "invoke main_ready",
      ]),
    );
    expect(fake.calls.indexOf("listen application-manager://changed")).toBeLessThan(
      fake.calls.indexOf("invoke discover_applications"),
    );
    expect(fake.calls.indexOf("invoke discover_applications")).toBeLessThan(fake.calls.indexOf("invoke main_ready"));
  });

  it("lists the applications and activates only those that start with the environment", async () => {
    shellWith([
      manifest("early", { activationEvents: ["onStartupFinished"], containers: [{ title: "Early" }] }),
      manifest("late", { activationEvents: ["onCommand:late.run"], containers: [{ title: "Late" }] }),
    ]);
    const shell = await renderShell();

    expect(statusText(shell)).toBe("Ready");
    expect(shell.element.querySelector(".status-bar__issues")).toBeNull();
    expect(shell.host.calls.filter((call) => call.startsWith("activate"))).toEqual(["activate early"]);
    expect(containerButton(shell, "Early")).not.toBeNull();
    expect(containerButton(shell, "Late")).not.toBeNull();
  });

  it("with diagnostics still lists and activates the valid applications and logs each issue", async () => {
    shellWith(
      [manifest("early", { activationEvents: ["onStartupFinished"], containers: [{ title: "Early" }] })],
      [
        { folder: "broken", message: "missing field `id` at line 1 column 2" },
        { folder: "other", message: "unsupported manifestVersion 7" },
      ],
    );
    const shell = await renderShell();

    expect(statusText(shell)).toBe("Ready with package issues");
    expect(shell.element.querySelector(".status-bar__issues")!.textContent).toBe("2 package issue(s)");
    expect(shell.host.calls).toContain("activate early");
    expect(shell.element.querySelector(".output-panel")).toBeNull();
    await openConsole(shell);
    expect(logLines(shell)).toEqual([
      "[ERROR] [application:broken] missing field `id` at line 1 column 2",
      "[ERROR] [application:other] unsupported manifestVersion 7",
    ]);
  });

  it("reports a failed discovery and keeps the shell usable", async () => {
    new FakeVantrel()
      .reply("discover_applications", () => {
        throw "No such file or directory (os error 2)";
      })
      .install();
    const shell = await renderShell();

    expect(statusText(shell)).toBe("Application discovery failed");
    expect(errors).toHaveBeenCalledWith("Failed to discover applications", "No such file or directory (os error 2)");
    await openConsole(shell);
    expect(logLines(shell)).toEqual(["[ERROR] [application-discovery] No such file or directory (os error 2)"]);
  });

  it("outside the shell shows the empty shell, ready, and reports nothing", async () => {
    const shell = await renderShell();

    expect(statusText(shell)).toBe("Ready");
    expect(shell.element.querySelectorAll(".application-bar__containers button")).toHaveLength(0);
    expect(shell.host.calls).toEqual(["start", "setTheme"]);
  });

  it("drops a discovery that answers after the shell went away", async () => {
    const reply = deferred<unknown>();
    new FakeVantrel().reply("discover_applications", () => reply.promise).install();
    const shell = await renderShell();
    shell.unmount();

    await flush(() => reply.resolve({ applications: [manifest("early", { activationEvents: ["onStartupFinished"] })], diagnostics: [] }));

    expect(shell.host.calls).not.toContain("activate early");
    expect(shell.host.calls.at(-1)).toBe("dispose");
  });

  it("on a package change resumes discovery, discovers again and refetches package icons", async () => {
    const icon = { light: "icons/light.svg", dark: "icons/dark.svg" };
    let applications = [manifest("pkg", { containers: [{ title: "Old", icon }] })];
    const fake = new FakeVantrel().reply("discover_applications", () => ({ applications, diagnostics: [] })).install();
    const shell = await renderShell();
    const iconSource = () => shell.element.querySelector<HTMLImageElement>(".application-bar img")!.getAttribute("src");
    expect(iconSource()).toBe("vantrel-ui://pkg/pkg/icons/dark.svg?revision=0");

    applications = [manifest("pkg", { containers: [{ title: "New", icon }] })];
    await flush(() => fake.emit("application-manager://changed", null));

    expect(shell.host.calls.slice(-1)).toEqual(["resumeDiscovery"]);
    expect(fake.invoked("discover_applications")).toHaveLength(2);
    expect(containerButton(shell, "New")).not.toBeNull();
    expect(containerButton(shell, "Old")).toBeNull();
    expect(iconSource()).toBe("vantrel-ui://pkg/pkg/icons/dark.svg?revision=1");
  });
});
