// Where a view entry of an application package is loaded from.

const PACKAGE_BASE = "vantrel-ui://localhost/";
const LOCAL_FILE_BASE = "asset://localhost/";

// A package-relative path: without a leading "./", each segment percent-encoded, under the
// application's folder of the private scheme.
export function packageAssetUrl(applicationId: string, path: string): string {
  const relative = path.startsWith("./") ? path.slice(2) : path;
  return PACKAGE_BASE + [applicationId, ...relative.split("/")].map(encodeURIComponent).join("/");
}

// http(s) entries load as they are; a file: entry through the local-file URL of its path;
// anything else is a path inside the package.
export function viewFrameSource(applicationId: string, entry: string): string {
  let url: URL;
  try {
    url = new URL(entry);
  } catch {
    return packageAssetUrl(applicationId, entry);
  }
  if (url.protocol === "http:" || url.protocol === "https:") return entry;
  if (url.protocol === "file:") {
    let path = decodeURIComponent(url.pathname);
    if (/^\/[A-Za-z]:/.test(path)) path = path.slice(1);
    if (url.host) path = `//${url.host}${path}`;
    return LOCAL_FILE_BASE + encodeURIComponent(path);
  }
  return packageAssetUrl(applicationId, entry);
}
