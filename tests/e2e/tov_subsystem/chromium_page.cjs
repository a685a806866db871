// Opens a page in Debian's Chromium (playwright-core) and waits until every address given after
// it has been asked for and has ended, answered or failed; then writes what the page holds in
// `window.pageReport` to the result file as JSON.
//
//   node chromium_page.cjs <result file> <page URL> <watched URL>...
const { writeFileSync } = require("node:fs");
const { chromium } = require("playwright-core");

const [result, url, ...watched] = process.argv.slice(2);
// The bound of the wait for the page's loads.
const WAIT = 60_000;

async function main() {
  // The flags keep Chromium from reaching for the network on its own.
  const browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync"],
  });
  try {
    const page = await browser.newPage();
    const pending = new Set(watched);
    let allEnded;
    const ended = new Promise((resolve) => { allEnded = resolve; });
    const end = (request) => {
      pending.delete(request.url());
      if (pending.size === 0) allEnded();
    };
    page.on("requestfinished", end);
    page.on("requestfailed", end);
    if (pending.size === 0) allEnded();
    await page.goto(url);
    let timer;
    const late = new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error("still waiting for " + [...pending].join(" "))), WAIT);
    });
    await Promise.race([ended, late]).finally(() => clearTimeout(timer));
    await page.waitForFunction(() => window.pageReport !== undefined, null, { timeout: WAIT });
    writeFileSync(result, JSON.stringify(await page.evaluate(() => window.pageReport)));
  } finally {
    await browser.close();
  }
}

main().catch((error) => {
  console.error(String(error && error.stack ? error.stack : error));
  process.exit(1);
});
