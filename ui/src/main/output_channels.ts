// The output panel's channels. Every change gives a new snapshot, so readers compare snapshots
// by identity, while a message costs the same however long the channel already is: each channel
// appends to one array in place, and a snapshot's view of a channel is that array with the
// number of messages it had at that moment. Appending never copies earlier messages; clearing
// starts a new array, so views taken before the clear stay intact. Channels are never trimmed.
export type ChannelName = "log" | "output";
export type MessageLevel = "info" | "error";

export interface OutputMessage {
  id: number;
  level: MessageLevel;
  message: string;
}

// One channel at one moment: the first `count` messages of `messages`. The array is shared
// with later views of the same channel and may hold more messages than `count`.
export interface ChannelView {
  readonly messages: readonly OutputMessage[];
  readonly count: number;
}

export interface OutputSnapshot {
  // Raised by one on every change.
  readonly version: number;
  readonly log: ChannelView;
  readonly output: ChannelView;
}

// The view's messages as a list of their own (a copy: for tests and rare readers).
export function channelMessages(view: ChannelView): OutputMessage[] {
  return view.messages.slice(0, view.count);
}

const emptyChannel = (): ChannelView => ({ messages: [], count: 0 });

export class OutputChannelStore {
  // The arrays that the channels append to.
  private readonly buffers: Record<ChannelName, OutputMessage[]> = { log: [], output: [] };
  private snapshot: OutputSnapshot = { version: 0, log: emptyChannel(), output: emptyChannel() };
  private nextId = 1;
  private readonly listeners = new Set<() => void>();

  write(channel: ChannelName, message: string, level: MessageLevel = "info"): void {
    const buffer = this.buffers[channel];
    buffer.push({ id: this.nextId++, level, message });
    this.publish(channel, { messages: buffer, count: buffer.length });
  }

  error(channel: ChannelName, message: string): void {
    this.write(channel, message, "error");
  }

  clear(channel: ChannelName): void {
    if (this.buffers[channel].length === 0) return;
    this.buffers[channel] = [];
    this.publish(channel, { messages: this.buffers[channel], count: 0 });
  }

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  getSnapshot = (): OutputSnapshot => this.snapshot;

  private publish(channel: ChannelName, view: ChannelView): void {
    this.snapshot = { ...this.snapshot, version: this.snapshot.version + 1, [channel]: view };
    for (const listener of this.listeners) listener();
  }
}
