import { showRefusedAddress } from "./unsupported_server";

void showRefusedAddress(document);
