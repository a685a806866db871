// jsdom has no canvas drawing and reports every use of one as not implemented. The terminal
// widget only probes for a canvas context when its module loads and copes without one, so the
// tests give it none, quietly.
if (typeof HTMLCanvasElement !== "undefined") {
  HTMLCanvasElement.prototype.getContext = (() => null) as typeof HTMLCanvasElement.prototype.getContext;
}
