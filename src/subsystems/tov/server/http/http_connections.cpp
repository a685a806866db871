/*
 * Keeps the live connections in a map guarded by a mutex, under ids that add hands out and remove
 * takes back. Stopping raises a flag that makes later adds fail, then posts to each connection's
 * strand, the one place where its control may be touched. The waiting side sleeps between checks
 * of the map and is woken by removals.
 */
#include "subsystems/tov/server/http/http_connections.h"

#include <vector>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace vantrel::tov {

namespace asio = boost::asio;

bool HttpConnections::add(const std::shared_ptr<HttpConnectionControl>& control, std::uint64_t& id) {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    id = next_id_++;
    live_.emplace(id, control);
    return true;
}

void HttpConnections::remove(std::uint64_t id) {
    {
        std::lock_guard lock(mutex_);
        live_.erase(id);
    }
    changed_.notify_all();
}

void HttpConnections::stop_all() {
    std::vector<std::shared_ptr<HttpConnectionControl>> controls;
    {
        // Flag and snapshot share one lock, so a connection is either in the snapshot or refused
        // by add.
        std::lock_guard lock(mutex_);
        stopping_ = true;
        for (auto& [id, c] : live_) controls.push_back(c);
    }
    for (auto& c : controls) {
        asio::post(c->strand, [c] {
            c->stopping = true;
            if (c->idle && c->stream != nullptr) {
                boost::system::error_code ignored;
                c->stream->socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
                c->stream->socket().close(ignored);
            }
        });
    }
}

asio::awaitable<void> HttpConnections::wait_until_empty() {
    for (;;) {
        // Armed before the map is checked, so a removal between the check and the wait is not
        // missed.
        auto armed = changed_.arm();
        {
            std::lock_guard lock(mutex_);
            if (live_.empty()) co_return;
        }
        co_await armed.async_wait(asio::as_tuple(asio::use_awaitable));
    }
}

}  // namespace vantrel::tov
