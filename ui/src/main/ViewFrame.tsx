// An application view in an inline frame. Each document that the frame loads is connected to
// the application's runtime; the previous document's connection ends first.
import { useEffect, useRef } from "react";
import { viewFrameAddress } from "../application/view_address";
import "./ViewFrame.css";

export type ConnectView = (
  applicationId: string,
  viewId: string,
  frame: HTMLIFrameElement,
  state: unknown,
) => () => void;

interface Props {
  applicationId: string;
  viewId: string;
  entry: string;
  title: string;
  state?: unknown;
  connect: ConnectView;
}

export const VIEW_FRAME_SANDBOX = "allow-forms allow-same-origin allow-scripts";

export function ViewFrame({ applicationId, viewId, entry, title, state, connect }: Props) {
  const frame = useRef<HTMLIFrameElement>(null);
  const disconnect = useRef<(() => void) | null>(null);
  const latest = useRef({ state, connect });
  latest.current = { state, connect };

  const release = () => {
    const current = disconnect.current;
    disconnect.current = null;
    try {
      current?.();
    } catch (error) {
      console.error("Could not disconnect the view", error);
    }
  };

  const loaded = () => {
    release();
    if (!frame.current) return;
    try {
      disconnect.current = latest.current.connect(applicationId, viewId, frame.current, latest.current.state);
    } catch (error) {
      console.error("Could not connect the view", error);
    }
  };

  useEffect(() => release, []);

  return (
    <iframe
      ref={frame}
      className="view-frame"
      title={title}
      sandbox={VIEW_FRAME_SANDBOX}
      src={viewFrameAddress(applicationId, entry)}
      onLoad={loaded}
    />
  );
}
