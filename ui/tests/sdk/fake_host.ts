// A stand-in for the worker's host-request function, installed as the SDK runtime's handler:
// it records every request and answers through a replaceable function.
import { initializeRuntime } from "../../src/sdk/runtime";

export interface SentRequest {
  method: string;
  payload: unknown;
}

export const sent: SentRequest[] = [];
let answer: (method: string, payload: unknown) => unknown = () => undefined;

async function handler(method: string, payload?: unknown): Promise<unknown> {
  sent.push({ method, payload });
  return answer(method, payload);
}

// Installs the fake (once per test file) and forgets earlier requests and answers.
export function resetFakeHost(): void {
  initializeRuntime(handler);
  sent.length = 0;
  answer = () => undefined;
}

export function answerWith(next: (method: string, payload: unknown) => unknown): void {
  answer = next;
}

// How a call failed: thrown at once, or rejected. The SDK's async functions must reject and
// the others throw, so the way is part of the result.
export async function failureOf(call: () => unknown): Promise<{ way: "throws" | "rejects"; error: unknown }> {
  let result: unknown;
  try {
    result = call();
  } catch (error) {
    return { way: "throws", error };
  }
  try {
    await result;
  } catch (error) {
    return { way: "rejects", error };
  }
  throw new Error("the call succeeded");
}
