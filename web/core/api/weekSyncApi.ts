import type { WeekSyncApi } from '../week/sync';
import { apiClient, type ApiClient } from './ApiClient';

/** The week store's link to the Service, carried by the API client. */
export function createWeekSyncApi(client: ApiClient = apiClient): WeekSyncApi {
  return {
    putState: (payload) => client.writeState({ state: payload }),
    putStateKeepAlive: (payload) => client.writeStateKeepAlive({ state: payload }),
  };
}
