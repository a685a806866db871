// The glyph names of the icon font that the page carries.
import mapping from "@vscode/codicons/src/template/mapping.json";

export const CODICON_NAMES: ReadonlySet<string> = new Set(Object.values(mapping as Record<string, string[]>).flat());
