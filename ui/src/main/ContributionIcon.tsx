// An icon that an application contributes: a named glyph ("vantrel:<name>"), the product mark
// ("vantrel:logo"), or a pair of package images, one per theme.
import type { ContributionIcon as IconValue } from "../application/host_types";
import type { Theme } from "../theme/theme";
import { CODICON_NAMES } from "./codicon_names";
import { Glyph } from "./Glyph";
import { ProductMark } from "./ProductMark";
import { packageAssetUrl } from "../application/view_address";

const NAMED = "vantrel:";

interface Props {
  icon: IconValue | undefined;
  size: number;
  applicationId?: string;
  theme?: Theme;
  revision?: number;
}

export function ContributionIcon({ icon, size, applicationId, theme = "dark", revision = 0 }: Props) {
  if (typeof icon === "string" && icon.startsWith(NAMED)) {
    const name = icon.slice(NAMED.length);
    if (name === "logo") return <ProductMark size={size} />;
    return <Glyph name={CODICON_NAMES.has(name) ? name : "extensions"} size={size} />;
  }
  if (typeof icon === "object" && icon !== null && applicationId !== undefined) {
    const source = `${packageAssetUrl(applicationId, String(icon[theme]))}?revision=${revision}`;
    return <img className="contribution-icon" src={source} width={size} height={size} alt="" />;
  }
  return <Glyph name="folder" size={size} />;
}
