import { fillBottomBar } from "./bottom_bar";

void fillBottomBar(document);
