// The one place where the shell creates its application host, so that tests can hand it another.
import { ApplicationHost } from "../application/application_host";
import type { ApplicationHostApi, HostEvents } from "../application/host_types";

export type HostFactory = (events: HostEvents) => ApplicationHostApi;

export const createHost: HostFactory = (events) => new ApplicationHost(events);
