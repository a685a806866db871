// The title bar of an application window (the main bundle loaded into "frame-application-*").
// It follows the shared theme and its own window's focus.
import { useShellTheme, useWindowFocus } from "../theme/use_theme";

export function ApplicationFrame() {
  useShellTheme();
  useWindowFocus();
  return <div className="application-frame" />;
}
