// Times `count` sequential fs.exists calls inside the worker, after a warm-up, and answers the
// mean in microseconds.
import { fs } from "/sdk/fs.js";

export function activate(context) {
  context.views.handle("run", async ({ count }) => {
    for (let i = 0; i < 20; ++i) await fs.exists("main.js");
    const start = performance.now();
    for (let i = 0; i < count; ++i) await fs.exists("main.js");
    return ((performance.now() - start) * 1000) / count;
  });
}
