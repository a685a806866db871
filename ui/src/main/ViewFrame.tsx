// An application view in an inline frame. Each document that the frame loads is connected to
// the application's runtime; the previous document's connection ends first. Until its page is
// wanted (`loadPage`), the frame stays empty and nothing is connected.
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
  loadPage?: boolean;
}

export const VIEW_FRAME_SANDBOX = "allow-forms allow-same-origin allow-scripts";

export function ViewFrame({ applicationId, viewId, entry, title, state, connect, loadPage = true }: Props) {
  const frame = useRef<HTMLIFrameElement>(null);
  const disconnect = useRef<(() => void) | null>(null);
  const latest = useRef({ state, connect, loadPage });
  latest.current = { state, connect, loadPage };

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
    // The empty frame's own document is not the view's.
    if (!latest.current.loadPage) return;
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
      src={loadPage ? viewFrameAddress(applicationId, entry) : undefined}
      onLoad={loaded}
    />
  );
}
