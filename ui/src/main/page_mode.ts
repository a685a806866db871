// Which interface the main bundle draws: an application window's title bar in the webviews
// "frame-application-*", the main shell everywhere else (a plain browser included).
export type PageMode = "shell" | "frame";

export function pageMode(webviewLabel: string | undefined): PageMode {
  return webviewLabel?.startsWith("frame-application-") ? "frame" : "shell";
}
