import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { App } from "../src/main/App";
import { FakeVantrel, settle } from "./fake_vantrel";
import { FakeHost } from "./main/fake_host";

vi.mock("../src/main/host_factory", () => ({ createHost: (events: never) => new FakeHost(events) }));

declare global {
  var IS_REACT_ACT_ENVIRONMENT: boolean;
}
globalThis.IS_REACT_ACT_ENVIRONMENT = true;

let container: HTMLDivElement;
let root: Root;
let errors: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  container = document.createElement("div");
  document.body.appendChild(container);
  root = createRoot(container);
  errors = vi.spyOn(console, "error").mockImplementation(() => {});
  // The main window is created hidden, where animation frames never fire.
  vi.stubGlobal("requestAnimationFrame", () => 0);
});

afterEach(() => {
  act(() => root.unmount());
  container.remove();
  FakeVantrel.uninstall();
  vi.unstubAllGlobals();
});

async function renderApp(): Promise<void> {
  await act(async () => root.render(<App />));
  await settle();
}

describe("main window page, first render", () => {
  it("draws the shell's regions with the Welcome tab and the loading status", async () => {
    new FakeVantrel().reply("discover_applications", () => new Promise(() => {})).install();
    await renderApp();

    const shell = container.querySelector(".shell")!;
    expect(Array.from(shell.children, (child) => child.className)).toEqual(["app-bar", "shell__workbench", "status-bar"]);
    expect(container.querySelector(".shell__workbench > .application-bar")).not.toBeNull();
    expect(container.querySelector(".shell__workbench > .center")).not.toBeNull();
    expect(container.querySelector(".status-bar__text")!.textContent).toBe("Loading applications…");
    expect(container.querySelector('[role="tab"][aria-selected="true"]')!.textContent).toBe("Welcome");
    expect(container.querySelector('.welcome-view [role="img"]')!.getAttribute("aria-label")).toBe("Vantrel");
  });

  it("reports main_ready once, after the first render, without waiting for an animation frame", async () => {
    const fake = new FakeVantrel().install();
    let renderedWhenReported: boolean | undefined;
    fake.reply("main_ready", () => {
      renderedWhenReported = container.querySelector(".shell") !== null;
      return null;
    });

    await renderApp();
    await act(async () => root.render(<App />));
    await settle();

    expect(fake.invoked("main_ready")).toEqual([{}]);
    expect(renderedWhenReported).toBe(true);
    expect(errors).not.toHaveBeenCalled();
  });

  it("logs a failed readiness report and does not retry it", async () => {
    const fake = new FakeVantrel();
    fake.reply("main_ready", () => {
      throw "Command main_ready not allowed by ACL";
    });
    fake.install();

    await renderApp();
    await act(async () => root.render(<App />));
    await settle();

    expect(fake.invoked("main_ready")).toHaveLength(1);
    expect(errors).toHaveBeenCalledWith("Failed to report main window readiness", "Command main_ready not allowed by ACL");
    expect(container.querySelector(".shell")).not.toBeNull();
  });

  it("renders in a plain browser and reports nothing", async () => {
    await renderApp();

    expect(container.querySelector(".shell")).not.toBeNull();
    expect(errors).not.toHaveBeenCalled();
  });

  it.each([
    ["main", true],
    ["frame-application-0b5c1f2e-8a9d-4a54-9d7f-1c0d2a6c3b11", false],
  ])("in the webview %s reports readiness: %s", async (label, reports) => {
    const fake = new FakeVantrel();
    fake.webviewLabel = label;
    fake.install();

    await renderApp();

    expect(fake.invoked("main_ready")).toHaveLength(reports ? 1 : 0);
    expect(container.querySelector(".shell") !== null).toBe(reports);
  });
});
