import { startSplash } from "./splash";

void startSplash(document);
