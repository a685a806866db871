// The lines of one channel. A channel only grows, so the lines are drawn in blocks of a fixed
// size: a full block never changes and is not drawn again, and a new message redraws only the
// last block, however long the channel is.
import { memo } from "react";
import type { ChannelView, OutputMessage } from "./output_channels";

export const LINE_BLOCK_SIZE = 64;

export function OutputLines({ view }: { view: ChannelView }) {
  const blocks = [];
  for (let start = 0; start < view.count; start += LINE_BLOCK_SIZE) {
    const end = Math.min(view.count, start + LINE_BLOCK_SIZE);
    blocks.push(<LineBlock key={start} messages={view.messages} start={start} end={end} />);
  }
  return <>{blocks}</>;
}

// The messages from start up to end (exclusive); the same props draw the same lines.
const LineBlock = memo(function LineBlock({ messages, start, end }: { messages: readonly OutputMessage[]; start: number; end: number }) {
  return <>{messages.slice(start, end).map((line) => <OutputLine key={line.id} line={line} />)}</>;
});

const OutputLine = memo(function OutputLine({ line }: { line: OutputMessage }) {
  return (
    <div className={`output-line output-line--${line.level}`}>
      {line.level === "error" && <span aria-hidden="true">[ERROR] </span>}
      {line.message}
    </div>
  );
});
