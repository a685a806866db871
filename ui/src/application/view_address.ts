// Where an application's files and view pages are loaded from, and the origin a view page has
// there. The main shell sets a view frame's src with `viewFrameAddress`; the application host
// hands the view its message port only at the origin of that address (`frameAddressOrigin`).
//
// Every package has an origin of its own: the host named after its application id, under the
// package scheme ("vantrel-ui://<id>/<id>/<path>"). Application ids are lower-case letters,
// digits, "-" and ".", which a host holds as they are.

const PACKAGE_SCHEME = "vantrel-ui:";
const ASSET_SCHEME = "asset:";

// The origin of an application's package pages and of its worker.
export function packageOrigin(applicationId: string): string {
  return `${PACKAGE_SCHEME}//${applicationId}`;
}

// The origin of an application's local pages ("file:" view entries), served by the asset
// protocol on the application's own host.
function localPageOrigin(applicationId: string): string {
  return `${ASSET_SCHEME}//${applicationId}`;
}

// A package-relative path ("./main.js", or ".\\main.js" as some manifests write it) under the
// application's own folder of the package scheme. Every segment is percent-encoded on its own.
export function packageAssetUrl(applicationId: string, path: string): string {
  const relative = path.replaceAll("\\", "/").replace(/^\.\//, "");
  const segments = [applicationId, ...relative.split("/")].map(encodeURIComponent);
  return new URL(segments.join("/"), `${packageOrigin(applicationId)}/`).href;
}

// The address of a view page from its manifest entry: a web page as it is written, a local file
// through the asset protocol, anything else as a package page.
export function viewFrameAddress(applicationId: string, entry: string): string {
  const url = parsedUrl(entry);
  if (url?.protocol === "http:" || url?.protocol === "https:") return entry;
  if (url?.protocol === "file:") return `${localPageOrigin(applicationId)}/${encodeURIComponent(localFilePath(url))}`;
  return packageAssetUrl(applicationId, entry);
}

// The origin that a page of the application loaded from one of the addresses above has;
// undefined for an address that none of them produces for that application, which is never
// given a view port.
export function frameAddressOrigin(address: string, applicationId: string): string | undefined {
  const url = parsedUrl(address);
  if (url?.protocol === "http:" || url?.protocol === "https:") return url.origin;
  if (url?.protocol === PACKAGE_SCHEME && url.host === applicationId) return packageOrigin(applicationId);
  if (url?.protocol === ASSET_SCHEME && url.host === applicationId) return localPageOrigin(applicationId);
  return undefined;
}

function parsedUrl(text: string): URL | undefined {
  try {
    return new URL(text);
  } catch {
    return undefined;
  }
}

// The local path that a "file:" URL names: a host becomes "//{host}" in front of the path, and
// the "/" in front of a drive letter with its colon is dropped.
function localFilePath(url: URL): string {
  const path = decodedPath(url.pathname);
  if (url.host !== "") return `//${url.host}${path}`;
  return /^\/[A-Za-z]:/.test(path) ? path.slice(1) : path;
}

// Percent-decodes a parsed URL's path (ASCII, as URLs serialize it) into UTF-8 text; a "%" that
// starts no escape stays as it is.
function decodedPath(path: string): string {
  const bytes: number[] = [];
  for (let i = 0; i < path.length; i++) {
    const escape = path.slice(i + 1, i + 3);
    if (path[i] === "%" && /^[0-9a-fA-F]{2}$/.test(escape)) {
      bytes.push(Number.parseInt(escape, 16));
      i += 2;
    } else {
      bytes.push(path.charCodeAt(i));
    }
  }
  return new TextDecoder().decode(new Uint8Array(bytes));
}
