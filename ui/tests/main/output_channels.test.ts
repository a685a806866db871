import { describe, expect, it, vi } from "vitest";
import { channelMessages, OutputChannelStore } from "../../src/main/output_channels";

describe("output channels", () => {
  it("numbers messages of both channels with one counter and gives a new snapshot per change", () => {
    const store = new OutputChannelStore();
    const listener = vi.fn();
    store.subscribe(listener);
    const empty = store.getSnapshot();

    store.write("log", "started");
    const afterOne = store.getSnapshot();
    store.error("output", "failed");
    store.write("log", "done", "error");

    expect(listener).toHaveBeenCalledTimes(3);
    expect(new Set([empty, afterOne, store.getSnapshot()]).size).toBe(3);
    expect(channelMessages(store.getSnapshot().log)).toEqual([
      { id: 1, level: "info", message: "started" },
      { id: 3, level: "error", message: "done" },
    ]);
    expect(channelMessages(store.getSnapshot().output)).toEqual([{ id: 2, level: "error", message: "failed" }]);
  });

  it("clearing an empty channel changes nothing and notifies nobody", () => {
    const store = new OutputChannelStore();
    store.write("log", "kept");
    const before = store.getSnapshot();
    const listener = vi.fn();
    store.subscribe(listener);

    store.clear("output");

    expect(listener).not.toHaveBeenCalled();
    expect(store.getSnapshot()).toBe(before);
  });

  it("appending never copies earlier messages, and earlier snapshots keep what they saw", () => {
    const store = new OutputChannelStore();
    store.write("log", "first");
    const early = store.getSnapshot();
    for (let i = 0; i < 1000; i++) store.write("log", `line ${i}`);
    const late = store.getSnapshot();

    // One backing list, appended in place: the cost of a message does not grow with the channel.
    expect(late.log.messages).toBe(early.log.messages);
    expect(late.log.count).toBe(1001);
    expect(channelMessages(early.log)).toEqual([{ id: 1, level: "info", message: "first" }]);

    store.clear("log");
    store.write("log", "after clear");
    expect(channelMessages(store.getSnapshot().log).map((line) => line.message)).toEqual(["after clear"]);
    expect(channelMessages(late.log)).toHaveLength(1001);
    expect(channelMessages(early.log)).toHaveLength(1);
  });

  it("an unsubscribed listener hears nothing more", () => {
    const store = new OutputChannelStore();
    const listener = vi.fn();
    store.subscribe(listener)();
    store.write("log", "unheard");
    expect(listener).not.toHaveBeenCalled();
  });
});
