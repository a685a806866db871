// The output panel's channels. Every change replaces the whole snapshot, so readers compare
// snapshots by identity.
export type ChannelName = "log" | "output";
export type MessageLevel = "info" | "error";

export interface OutputMessage {
  id: number;
  level: MessageLevel;
  message: string;
}

export type OutputSnapshot = Readonly<Record<ChannelName, readonly OutputMessage[]>>;

export class OutputChannelStore {
  private snapshot: OutputSnapshot = { log: [], output: [] };
  private nextId = 1;
  private readonly listeners = new Set<() => void>();

  write(channel: ChannelName, message: string, level: MessageLevel = "info"): void {
    const line = { id: this.nextId++, level, message };
    this.replace({ ...this.snapshot, [channel]: [...this.snapshot[channel], line] });
  }

  error(channel: ChannelName, message: string): void {
    this.write(channel, message, "error");
  }

  clear(channel: ChannelName): void {
    if (this.snapshot[channel].length === 0) return;
    this.replace({ ...this.snapshot, [channel]: [] });
  }

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  getSnapshot = (): OutputSnapshot => this.snapshot;

  private replace(snapshot: OutputSnapshot): void {
    this.snapshot = snapshot;
    for (const listener of this.listeners) listener();
  }
}
