// The page tests in a real browser (tests/browser/): Playwright drives Debian's Chromium against
// the built pages. Run with `npm run test:browser`; the jsdom suite leaves these files out.
import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    environment: "node",
    include: ["tests/browser/**/*.test.ts"],
    globalSetup: ["tests/browser/global_setup.ts"],
    // Each file starts a browser of its own; one file at a time keeps the machine's load low.
    fileParallelism: false,
    testTimeout: 120_000,
    hookTimeout: 180_000,
  },
});
