// Argument checks shared by the area modules. The build gives every module a copy of its own,
// so that each served module needs nothing but "./runtime.js".

// A string that is not empty after trimming white space.
export function isNonEmptyString(value: unknown): value is string {
  return typeof value === "string" && value.trim() !== "";
}

// Any object but null (arrays included).
export function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null;
}

// An object that is neither null nor an array.
export function isPlainObject(value: unknown): value is Record<string, unknown> {
  return isObject(value) && !Array.isArray(value);
}

export function isStringArray(value: unknown): value is string[] {
  return Array.isArray(value) && value.every((element) => typeof element === "string");
}

// The named members of the source that are non-empty strings, trimmed; the others are left out.
export function optionalTrimmed(source: Record<string, unknown>, names: readonly string[]): Record<string, string> {
  const fields: Record<string, string> = {};
  for (const name of names) {
    const value = source[name];
    if (isNonEmptyString(value)) fields[name] = value.trim();
  }
  return fields;
}
