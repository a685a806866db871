/*
 * Runs libcurl's global set-up once, even when several threads ask together.
 */
#include "net/curl_handles.h"

#include <mutex>

namespace vantrel::net::curl {

void ensure_global_init() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace vantrel::net::curl
