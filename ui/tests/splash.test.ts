import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { LIFECYCLE_EVENT, startSplash } from "../src/splash/splash";
import { deferred, FakeVantrel, settle } from "./fake_vantrel";

const splashHtml = readFileSync(resolve(__dirname, "../splash.html"), "utf8");

function loadSplashDocument(): void {
  document.documentElement.innerHTML = new DOMParser()
    .parseFromString(splashHtml, "text/html")
    .documentElement.innerHTML;
}

const status = () => document.getElementById("status")!.textContent;
const closeButton = () => document.getElementById("close") as HTMLButtonElement;
const shown = (element: Element) => getComputedStyle(element).display !== "none";
const progress = () => document.querySelector(".progress")!;
const failed = () => document.body.classList.contains("failed");

let errors: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  loadSplashDocument();
  errors = vi.spyOn(console, "error").mockImplementation(() => {});
});

afterEach(() => FakeVantrel.uninstall());

describe("splash document", () => {
  it("starts with the product name, the first step and a hidden Close button", () => {
    expect(document.querySelector("main > h1")!.textContent).toBe("Vantrel");
    expect(status()).toBe("Preparing platform…");
    expect(progress().getAttribute("aria-hidden")).toBe("true");
    expect(progress().childElementCount).toBe(0);
    expect(closeButton().type).toBe("button");
    expect(closeButton().textContent).toBe("Close");
    expect(shown(closeButton())).toBe(false);
    expect(shown(progress())).toBe(true);
  });
});

describe("startSplash", () => {
  it("invokes start_system only once the lifecycle listener is registered", async () => {
    const fake = new FakeVantrel().install();
    const registration = deferred();
    fake.listenGate = registration.promise;

    const started = startSplash(document);
    await settle();
    expect(fake.calls).toEqual([`listen ${LIFECYCLE_EVENT}`]);

    registration.resolve();
    await started;
    expect(fake.calls).toEqual([`listen ${LIFECYCLE_EVENT}`, `listening ${LIFECYCLE_EVENT}`, "invoke start_system"]);
    expect(fake.invoked("start_system")).toEqual([{}]);
  });

  it("shows every event sent while the start runs, each replacing the last", async () => {
    const fake = new FakeVantrel();
    fake.reply("start_system", () => {
      fake.emit(LIFECYCLE_EVENT, { kind: "starting", subsystemCount: 1 });
      fake.emit(LIFECYCLE_EVENT, { kind: "subsystemOutput", subsystemId: "tov", message: "first" });
      fake.emit(LIFECYCLE_EVENT, { kind: "subsystemOutput", subsystemId: "tov", message: "second" });
      return null;
    });
    fake.install();

    await startSplash(document);
    expect(status()).toBe("tov: second");

    fake.emit(LIFECYCLE_EVENT, { kind: "running" });
    expect(status()).toBe("Platform ready");
    fake.emit(LIFECYCLE_EVENT, { kind: "somethingNew" });
    expect(status()).toBe("Starting platform…");
    expect(failed()).toBe(false);
    expect(errors).not.toHaveBeenCalled();
  });

  it("enters the failed state on a failed event and keeps it for later events", async () => {
    const fake = new FakeVantrel().install();
    await startSplash(document);

    fake.emit(LIFECYCLE_EVENT, { kind: "subsystemFailed", subsystemId: "tov", message: "exited" });
    expect(failed()).toBe(false);
    expect(shown(closeButton())).toBe(false);

    fake.emit(LIFECYCLE_EVENT, { kind: "failed", message: "tov exited" });
    expect(status()).toBe("Platform startup failed: tov exited");
    expect(failed()).toBe(true);
    expect(shown(closeButton())).toBe(true);
    expect(shown(progress())).toBe(false);

    fake.emit(LIFECYCLE_EVENT, { kind: "stopped" });
    expect(status()).toBe("Platform stopped");
    expect(shown(closeButton())).toBe(true);
  });

  it("invokes close_startup_failure on every click and only logs a refusal", async () => {
    const fake = new FakeVantrel();
    fake.reply("close_startup_failure", () => {
      throw "the platform has not reported a startup failure";
    });
    fake.install();
    await startSplash(document);
    fake.emit(LIFECYCLE_EVENT, { kind: "starting", subsystemCount: 2 });

    closeButton().click();
    await settle();
    closeButton().click();
    await settle();

    expect(fake.invoked("close_startup_failure")).toEqual([{}, {}]);
    expect(errors).toHaveBeenCalledTimes(2);
    expect(errors).toHaveBeenCalledWith(
      "Failed to close after startup error",
      "the platform has not reported a startup failure",
    );
    expect(status()).toBe("Starting platform (2 subsystems)…");
    expect(failed()).toBe(false);
  });

  it("shows a rejected start_system and leaves the progress bar moving", async () => {
    const fake = new FakeVantrel();
    fake.reply("start_system", () => {
      throw "system startup can only be requested by the splash window";
    });
    fake.install();

    await startSplash(document);

    expect(status()).toBe("Startup failed: system startup can only be requested by the splash window");
    expect(errors).toHaveBeenCalledWith(
      "Splash startup failed",
      "system startup can only be requested by the splash window",
    );
    expect(failed()).toBe(false);
    expect(shown(progress())).toBe(true);
    expect(shown(closeButton())).toBe(false);
  });

  it("starts nothing and wires no button when the listener cannot be registered", async () => {
    const fake = new FakeVantrel().install();
    fake.listenGate = Promise.reject(new Error("event|listen not allowed"));

    await startSplash(document);
    closeButton().click();
    await settle();

    expect(fake.invocations).toEqual([]);
    expect(status()).toBe("Startup failed: Error: event|listen not allowed");
    expect(errors).toHaveBeenCalledWith("Splash startup failed", expect.any(Error));
  });

  it("keeps its texts in a plain browser, where it cannot start anything", async () => {
    await startSplash(document);

    expect(document.querySelector("h1")!.textContent).toBe("Vantrel");
    expect(status()).toBe("Startup failed: Error: the page is not running inside Vantrel");
    expect(failed()).toBe(false);
  });
});
