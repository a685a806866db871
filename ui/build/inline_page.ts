// Turns a built HTML page into one self-contained document: its script chunks and style sheets
// go inline and leave the output. The build fails if anything else would be left to load.
import type { Plugin } from "vite";

const scriptTag = /<script\b[^>]*\bsrc="([^"]+)"[^>]*><\/script>/g;
const linkTag = /<link\b[^>]*>/g;

function attribute(tag: string, name: string): string | undefined {
  return new RegExp(`\\b${name}="([^"]*)"`).exec(tag)?.[1];
}

function fileNameOf(url: string): string {
  return url.replace(/^\//, "");
}

export function inlinePage(): Plugin {
  return {
    name: "vantrel:inline-page",
    apply: "build",
    enforce: "post",
    generateBundle(_options, bundle) {
      const inlined = new Set<string>();
      for (const page of Object.values(bundle)) {
        if (page.type !== "asset" || !page.fileName.endsWith(".html")) continue;
        let html = String(page.source);
        html = html.replace(scriptTag, (_tag, src: string) => {
          const chunk = bundle[fileNameOf(src)];
          if (!chunk || chunk.type !== "chunk") this.error(`${page.fileName}: no script chunk for ${src}`);
          if (chunk.imports.length || chunk.dynamicImports.length)
            this.error(`${page.fileName}: ${src} imports other chunks and cannot go inline`);
          inlined.add(chunk.fileName);
          return `<script type="module">${chunk.code.replaceAll("</script", "<\\/script")}</script>`;
        });
        html = html.replace(linkTag, (tag) => {
          const rel = attribute(tag, "rel");
          if (rel === "modulepreload") return "";
          if (rel !== "stylesheet") return tag;
          const href = attribute(tag, "href") ?? "";
          const sheet = bundle[fileNameOf(href)];
          if (!sheet || sheet.type !== "asset") this.error(`${page.fileName}: no style sheet for ${href}`);
          inlined.add(sheet.fileName);
          return `<style>${String(sheet.source).replaceAll("</style", "<\\/style")}</style>`;
        });
        page.source = html;
      }
      for (const fileName of inlined) delete bundle[fileName];
      const rest = Object.keys(bundle).filter((name) => !name.endsWith(".html"));
      if (rest.length) this.error(`the inlined page would still load ${rest.join(", ")}`);
    },
  };
}
