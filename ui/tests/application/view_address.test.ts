import { describe, expect, it } from "vitest";
import { frameAddressOrigin, packageAssetUrl, viewFrameAddress } from "../../src/application/view_address";

describe("package asset URL", () => {
  it.each([
    ["./main.js", "vantrel-ui://acme.notes/acme.notes/main.js"],
    [".\\lib\\main.js", "vantrel-ui://acme.notes/acme.notes/lib/main.js"],
    ["./pages/a b#1?.html", "vantrel-ui://acme.notes/acme.notes/pages/a%20b%231%3F.html"],
    ["./ünï/%41.js", "vantrel-ui://acme.notes/acme.notes/%C3%BCn%C3%AF/%2541.js"],
    ["./a/./b.js", "vantrel-ui://acme.notes/acme.notes/a/b.js"],
  ])("of %s is %s", (path, url) => {
    expect(packageAssetUrl("acme.notes", path)).toBe(url);
  });

  it("puts every package in an origin of its own, named after its id", () => {
    expect(packageAssetUrl("acme.notes", "./main.js")).toBe("vantrel-ui://acme.notes/acme.notes/main.js");
    expect(packageAssetUrl("acme.todo", "./main.js")).toBe("vantrel-ui://acme.todo/acme.todo/main.js");
  });
});

describe("view frame address", () => {
  it.each([
    ["https://example.com:8443/app?x=1#top", "https://example.com:8443/app?x=1#top"],
    ["http://127.0.0.1:5173/", "http://127.0.0.1:5173/"],
    ["file:///home/user/My%20Views/list.html", "asset://acme.notes/%2Fhome%2Fuser%2FMy%20Views%2Flist.html"],
    ["FILE:///tmp/%C3%A9t%C3%A9.html?q#f", "asset://acme.notes/%2Ftmp%2F%C3%A9t%C3%A9.html"],
    ["file://localhost/tmp/100%.html", "asset://acme.notes/%2Ftmp%2F100%25.html"],
    ["file://fileserver/share/a%20b.html", "asset://acme.notes/%2F%2Ffileserver%2Fshare%2Fa%20b.html"],
    ["file:///C:/Views/list.html", "asset://acme.notes/C%3A%2FViews%2Flist.html"],
    ["file:///c%3A/Views/list.html", "asset://acme.notes/c%3A%2FViews%2Flist.html"],
    ["views/list", "vantrel-ui://acme.notes/acme.notes/views/list"],
    ["javascript:alert(1)", "vantrel-ui://acme.notes/acme.notes/javascript%3Aalert(1)"],
    ["./views/list.html", "vantrel-ui://acme.notes/acme.notes/views/list.html"],
    [".\\views\\list.html", "vantrel-ui://acme.notes/acme.notes/views/list.html"],
  ])("of the entry %s is %s", (entry, address) => {
    expect(viewFrameAddress("acme.notes", entry)).toBe(address);
  });
});

describe("origin of a frame address", () => {
  it.each([
    ["https://example.com:8443/app?x=1", "https://example.com:8443"],
    ["http://127.0.0.1:5173/", "http://127.0.0.1:5173"],
    ["https://example.com:443/", "https://example.com"],
    ["vantrel-ui://acme.notes/acme.notes/views/list.html", "vantrel-ui://acme.notes"],
    ["asset://acme.notes/%2Ftmp%2Fv.html", "asset://acme.notes"],
    ["vantrel-ui://localhost/acme.notes/views/list.html", undefined],
    ["vantrel-ui://acme.todo/acme.notes/list.html", undefined],
    ["vantrel-ui://evil.example/acme.notes/list.html", undefined],
    ["asset://localhost/%2Ftmp%2Fv.html", undefined],
    ["asset://acme.notes.evil/x", undefined],
    ["vantrel-app://localhost/index.html", undefined],
    ["about:blank", undefined],
    ["javascript:alert(1)", undefined],
    ["", undefined],
  ])("of %j is %s", (address, origin) => {
    expect(frameAddressOrigin(address, "acme.notes")).toBe(origin);
  });
});
