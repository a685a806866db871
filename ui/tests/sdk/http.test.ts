// http.js: the request it sends (method, headers, body, time limit) and the response it builds.
import { beforeEach, describe, expect, it } from "vitest";
import * as http from "../../src/sdk/http";
import { answerWith, resetFakeHost, sent } from "./fake_host";

const url = "http://127.0.0.1:9/items";
const utf8 = (text: string) => btoa(String.fromCharCode(...new TextEncoder().encode(text)));

describe("http requests", () => {
  beforeEach(() => {
    resetFakeHost();
    answerWith(() => ({ url, status: 204, statusText: "No Content", headers: {}, bodyBase64: "" }));
  });

  it.each([
    ["defaults", () => http.send(` ${url} `), { method: "GET", headers: {}, bodyBase64: null, timeoutMs: 30000 }],
    ["method upper-cased", () => http.send(url, { method: "options", timeout: 120000 }), { method: "OPTIONS", headers: {}, bodyBase64: null, timeoutMs: 120000 }],
    ["string body as UTF-8", () => http.put(url, "é"), { method: "PUT", headers: {}, bodyBase64: utf8("é"), timeoutMs: 30000 }],
    [
      "typed array view as its bytes",
      () => http.patch(url, new Uint8Array([0, 1, 2, 255]).subarray(1, 3), { timeout: 1 }),
      { method: "PATCH", headers: {}, bodyBase64: "AQI=", timeoutMs: 1 },
    ],
    ["ArrayBuffer as its bytes", () => http.post(url, new Uint8Array([104, 105]).buffer), { method: "POST", headers: {}, bodyBase64: "aGk=", timeoutMs: 30000 }],
    [
      "object as JSON with its content type",
      () => http.post(url, { a: 1 }),
      { method: "POST", headers: { "content-type": "application/json" }, bodyBase64: utf8('{"a":1}'), timeoutMs: 30000 },
    ],
    [
      "the caller's content type stays",
      () => http.post(url, { a: 1 }, { headers: { "Content-Type": "text/plain" } }),
      { method: "POST", headers: { "content-type": "text/plain" }, bodyBase64: utf8('{"a":1}'), timeoutMs: 30000 },
    ],
    [
      "header names lower-cased, null body none",
      () => http.remove(url, { headers: [["X-Trace", "1"]], body: null }),
      { method: "DELETE", headers: { "x-trace": "1" }, bodyBase64: null, timeoutMs: 30000 },
    ],
    ["head", () => http.head(url), { method: "HEAD", headers: {}, bodyBase64: null, timeoutMs: 30000 }],
    ["request key of the area", () => http.http.request(url, { method: "post", body: "x" }), { method: "POST", headers: {}, bodyBase64: "eA==", timeoutMs: 30000 }],
  ] as const)("%s", async (_label, call, expected) => {
    await call();
    expect(sent).toEqual([{ method: "http.request", payload: { url, ...expected } }]);
  });

  it("probes with its own default time limit and returns the reply unchanged", async () => {
    const reply = { reachable: true };
    answerWith(() => reply);
    await expect(http.probe(` ${url}`)).resolves.toBe(reply);
    await http.probe(url, { timeout: 120000 });
    expect(sent.map((request) => request.payload)).toEqual([
      { url, timeoutMs: 3000 },
      { url, timeoutMs: 120000 },
    ]);
  });

  it("has delete and request keys in its frozen area object", () => {
    expect(Object.isFrozen(http.http)).toBe(true);
    expect(http.http.delete).toBe(http.remove);
    expect(http.http.request).toBe(http.send);
  });
});

describe("http responses", () => {
  beforeEach(resetFakeHost);

  const reply = {
    url,
    status: 200,
    statusText: "OK",
    headers: { "content-type": ["application/json"], "set-cookie": ["a=1", "b=2"] },
    bodyBase64: utf8('{"name":"né"}'),
  };

  it("carries status, every header value and the body", async () => {
    answerWith(() => reply);
    const response = await http.get(url);
    expect([response.url, response.status, response.statusText, response.ok]).toEqual([url, 200, "OK", true]);
    expect(response.headers.get("set-cookie")).toBe("a=1, b=2");
    expect(Array.from(response.body)).toEqual(Array.from(new TextEncoder().encode('{"name":"né"}')));
    expect(await response.text()).toBe('{"name":"né"}');
    expect(await response.json()).toEqual({ name: "né" });
    expect(Array.from(new Uint8Array(await response.arrayBuffer()))).toEqual(Array.from(response.body));
    const blob = await response.blob();
    expect(blob.type).toBe("application/json");
    expect(blob.size).toBe(response.body.length);
  });

  it.each([
    [199, false],
    [200, true],
    [299, true],
    [300, false],
    [404, false],
  ])("status %i is ok: %s", async (status, ok) => {
    answerWith(() => ({ ...reply, status, headers: {}, bodyBase64: "" }));
    const response = await http.get(url);
    expect(response.ok).toBe(ok);
    expect((await response.blob()).type).toBe("");
    expect(response.body).toHaveLength(0);
  });
});
