// The title bar of an application window (the main bundle loaded into "frame-application-*").
export function ApplicationFrame() {
  return <div className="application-frame" />;
}
