// Entry of the SDK's worker page script ("/sdk/application-worker-frame.js").
import { serveWorkerFrame } from "./worker_frame";

serveWorkerFrame(window);
