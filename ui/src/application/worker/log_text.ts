// How the worker writes values into the texts it sends the host.

// The text of a failure: an Error's message, anything else converted to a string.
export function failureText(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}

// A value as a log line shows it: a string as it is, an Error as its stack (or its name and
// message when it has none), anything else as JSON, or its string conversion when JSON cannot
// express it.
export function logValueText(value: unknown): string {
  if (typeof value === "string") return value;
  if (value instanceof Error) return value.stack || `${value.name}: ${value.message}`;
  try {
    const json = JSON.stringify(value);
    if (json !== undefined) return json;
  } catch {
    // Cycles and BigInt values have no JSON text.
  }
  return String(value);
}

export function logText(values: readonly unknown[]): string {
  return values.map(logValueText).join(" ");
}
