import { describe, expect, it } from "vitest";
import { lifecycleLine } from "../src/splash/lifecycle_line";

describe("lifecycleLine", () => {
  const payload = { subsystemCount: 1, subsystemId: "tov", processId: 4242, message: "listening on 4875" };

  it.each([
    ["starting", "Starting platform (1 subsystems)…"],
    ["subsystemStarting", "Starting tov…"],
    ["subsystemRunning", "tov is ready (process 4242)"],
    ["subsystemOutput", "tov: listening on 4875"],
    ["subsystemFailed", "tov failed to start: listening on 4875"],
    ["subsystemStopping", "Stopping tov…"],
    ["running", "Platform ready"],
    ["failed", "Platform startup failed: listening on 4875"],
    ["stopping", "Stopping platform…"],
    ["subsystemStopped", "tov stopped"],
    ["stopped", "Platform stopped"],
    ["restarting", "Starting platform…"],
    ["Running", "Starting platform…"],
    [undefined, "Starting platform…"],
  ])("kind %s shows %j", (kind, line) => {
    expect(lifecycleLine({ ...payload, kind })).toBe(line);
  });

  it("inserts values as they come, without formatting", () => {
    expect(lifecycleLine({ kind: "starting", subsystemCount: 1.5 })).toBe("Starting platform (1.5 subsystems)…");
    expect(lifecycleLine({ kind: "subsystemOutput", subsystemId: "tov", message: "<b>x</b>  " })).toBe(
      "tov: <b>x</b>  ",
    );
    expect(lifecycleLine({ kind: "subsystemRunning", subsystemId: "tov" })).toBe("tov is ready (process undefined)");
  });

  it("uses the single ellipsis character", () => {
    expect(lifecycleLine({ kind: "stopping" })).not.toContain("...");
    expect(lifecycleLine({ kind: "stopping" }).endsWith("\u2026")).toBe(true);
  });
});
