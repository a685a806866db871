// The lines of one channel. A channel only grows, so its lines are drawn in blocks of a fixed
// size and the full blocks as one part that changes only when another block fills up: a new
// message redraws the last block alone, and every LINE_BLOCK_SIZE-th message the list of full
// blocks, whose blocks are not drawn again. So the cost of a message does not grow with the
// channel.
import { memo } from "react";
import type { ChannelView, OutputMessage } from "./output_channels";
import "./OutputLines.css";

export const LINE_BLOCK_SIZE = 64;

export function OutputLines({ view }: { view: ChannelView }) {
  const full = Math.floor(view.count / LINE_BLOCK_SIZE);
  const start = full * LINE_BLOCK_SIZE;
  return (
    <>
      <FullBlocks messages={view.messages} blocks={full} />
      {start < view.count && <LineBlock messages={view.messages} start={start} end={view.count} />}
    </>
  );
}

// The first `blocks` full blocks; the same props draw the same lines.
const FullBlocks = memo(function FullBlocks({ messages, blocks }: { messages: readonly OutputMessage[]; blocks: number }) {
  const drawn = [];
  for (let block = 0; block < blocks; ++block) {
    const start = block * LINE_BLOCK_SIZE;
    drawn.push(<LineBlock key={start} messages={messages} start={start} end={start + LINE_BLOCK_SIZE} />);
  }
  return <>{drawn}</>;
});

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
