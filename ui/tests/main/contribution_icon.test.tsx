import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";
import { ContributionIcon } from "../../src/main/ContributionIcon";

describe("workbench icons", () => {
  it.each([
    ["vantrel:logo", { applicationId: "a" }, ['<svg class="product-mark" width="24" height="24"']],
    ["vantrel:chevron-down", {}, ['class="codicon codicon-chevron-down"', "font-size:24px", 'aria-hidden="true"']],
    ["vantrel:no-such-glyph", {}, ['class="codicon codicon-extensions"']],
    ["icons/app.svg", { applicationId: "a" }, ['class="codicon codicon-folder"']],
    [{ light: "l.svg", dark: "d.svg" }, {}, ['class="codicon codicon-folder"']],
    [
      { light: "icons/l.svg", dark: "icons/d ark.svg" },
      { applicationId: "a" },
      ['src="vantrel-ui://a/a/icons/d%20ark.svg?revision=0"', 'width="24"', 'height="24"', 'alt=""'],
    ],
    [{ light: "l.svg", dark: "d.svg" }, { applicationId: "a", theme: "light", revision: 3 }, ['src="vantrel-ui://a/a/l.svg?revision=3"']],
  ] as const)("%j with %j draws %j", (icon, props, markup) => {
    const drawn = renderToStaticMarkup(<ContributionIcon icon={icon} size={24} {...props} />);
    for (const part of markup) expect(drawn).toContain(part);
  });
});
