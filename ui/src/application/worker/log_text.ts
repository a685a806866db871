// How the worker writes values into the texts it sends the host.

// The text of a failure: an Error's message, anything else converted to a string.
export function failureText(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}

// A failure's text and its stack as one log text: the stack, when it already carries the text
// (V8 starts a stack with the error's line); otherwise the text, then the stack on the lines
// after it, since WebKit's (and Gecko's) stacks hold only the frames; the text alone without a
// stack.
export function withStack(text: string, stack: unknown): string {
  if (typeof stack !== "string" || stack === "") return text;
  return stack.includes(text) ? stack : `${text}\n${stack}`;
}

// A value as a log line shows it: a string as it is, an Error as its stack led by its name and
// message (see withStack), anything else as JSON, or its string conversion when JSON cannot
// express it.
export function logValueText(value: unknown): string {
  if (typeof value === "string") return value;
  if (value instanceof Error) return withStack(`${value.name}: ${value.message}`, value.stack);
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
