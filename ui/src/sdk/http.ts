// HTTP requests and reachability probes, carried out by the environment. Bodies travel as
// Base64 both ways.
import { isNonEmptyString } from "./internal/checks.js";
import { request } from "./runtime.js";

export interface HttpOptions {
  method?: unknown;
  headers?: HeadersInit;
  body?: unknown;
  timeout?: unknown;
}

export interface HttpResponse {
  url: string;
  status: number;
  statusText: string;
  ok: boolean;
  headers: Headers;
  body: Uint8Array<ArrayBuffer>;
  arrayBuffer(): Promise<ArrayBuffer>;
  blob(): Promise<Blob>;
  json(): Promise<unknown>;
  text(): Promise<string>;
}

interface NativeResponse {
  url: string;
  status: number;
  statusText: string;
  headers?: Record<string, string[]>;
  bodyBase64?: string | null;
}

const maxTimeoutMs = 120000;

function checkedUrl(url: unknown): string {
  if (!isNonEmptyString(url)) throw new TypeError("HTTP URL must be a non-empty string");
  return url.trim();
}

function checkedTimeout(timeout: unknown): number {
  if (!Number.isInteger(timeout) || (timeout as number) < 1 || (timeout as number) > maxTimeoutMs)
    throw new RangeError("HTTP timeout must be between 1 and 120000 ms");
  return timeout as number;
}

function toBase64(bytes: Uint8Array): string {
  let binary = "";
  const chunk = 0x8000;
  for (let start = 0; start < bytes.length; start += chunk)
    binary += String.fromCharCode(...bytes.subarray(start, start + chunk));
  return btoa(binary);
}

function fromBase64(text: string): Uint8Array<ArrayBuffer> {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

// The body's bytes; a value that is neither text nor binary goes as JSON and, unless the
// caller named a content type, says so.
function encodeBody(body: unknown, headers: Headers): Uint8Array | null {
  if (body === undefined || body === null) return null;
  if (typeof body === "string") return new TextEncoder().encode(body);
  if (body instanceof ArrayBuffer) return new Uint8Array(body);
  if (ArrayBuffer.isView(body)) return new Uint8Array(body.buffer, body.byteOffset, body.byteLength);
  if (!headers.has("content-type")) headers.set("content-type", "application/json");
  return new TextEncoder().encode(JSON.stringify(body));
}

function toResponse(reply: NativeResponse): HttpResponse {
  const headers = new Headers();
  for (const [name, values] of Object.entries(reply.headers ?? {}))
    for (const value of values) headers.append(name, value);
  const body = fromBase64(reply.bodyBase64 ?? "");
  const text = async () => new TextDecoder().decode(body);
  return {
    url: reply.url,
    status: reply.status,
    statusText: reply.statusText,
    ok: reply.status >= 200 && reply.status <= 299,
    headers,
    body,
    arrayBuffer: async () => body.slice().buffer,
    blob: async () => new Blob([body], { type: headers.get("content-type") ?? "" }),
    json: async () => JSON.parse(await text()),
    text,
  };
}

export async function send(url: unknown, options: HttpOptions = {}): Promise<HttpResponse> {
  const target = checkedUrl(url);
  const { method = "GET", headers: init, body, timeout = 30000 } = options;
  const timeoutMs = checkedTimeout(timeout);
  const headers = new Headers(init);
  const bytes = encodeBody(body, headers);
  const reply = await request("http.request", {
    url: target,
    method: String(method).toUpperCase(),
    headers: Object.fromEntries(headers),
    bodyBase64: bytes === null ? null : toBase64(bytes),
    timeoutMs,
  });
  return toResponse(reply as NativeResponse);
}

export function probe(url: unknown, options: { timeout?: unknown } = {}): Promise<unknown> {
  const target = checkedUrl(url);
  const { timeout = 3000 } = options;
  return request("http.probe", { url: target, timeoutMs: checkedTimeout(timeout) });
}

export function get(url: unknown, options?: HttpOptions): Promise<HttpResponse> {
  return send(url, { ...options, method: "GET" });
}

export function head(url: unknown, options?: HttpOptions): Promise<HttpResponse> {
  return send(url, { ...options, method: "HEAD" });
}

export function remove(url: unknown, options?: HttpOptions): Promise<HttpResponse> {
  return send(url, { ...options, method: "DELETE" });
}

export function post(url: unknown, body?: unknown, options?: HttpOptions): Promise<HttpResponse> {
  return send(url, { ...options, method: "POST", body });
}

export function put(url: unknown, body?: unknown, options?: HttpOptions): Promise<HttpResponse> {
  return send(url, { ...options, method: "PUT", body });
}

export function patch(url: unknown, body?: unknown, options?: HttpOptions): Promise<HttpResponse> {
  return send(url, { ...options, method: "PATCH", body });
}

export const http = Object.freeze({ request: send, probe, get, post, put, patch, delete: remove, head });
