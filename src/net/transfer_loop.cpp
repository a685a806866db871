/*
 * Runs libcurl transfers on an asio event loop without a thread for each. libcurl reports the
 * sockets and the timeout it wants; the sockets go into an epoll set whose own descriptor asio
 * waits on, and the timeout into an asio timer. Either one firing leads to act(), which lets
 * libcurl work and then hands finished transfers their result. From construction to shutdown the
 * multi handle and the transfer map are used on one strand, so start() and stop() post their work
 * to it. Transfers go to the installed loop, or to a private one when none is installed.
 */
#include "net/transfer_loop.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>
#include <utility>

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include "net/curl_handles.h"

namespace vantrel::net {

namespace {

namespace asio = boost::asio;

// How often the cancel flags of the running transfers are looked at.
constexpr std::chrono::seconds kCancelCheck{1};
// Rounds of ready sockets handled before the loop lets other work of its thread run.
constexpr int kRoundsInARow = 8;

class LoopService;
// The loop that transfer_loop() hands out; null before an installation and after the installed
// loop's context has shut down.
std::atomic<LoopService*> installed{nullptr};

// One instance per io_context, created by asio::use_service and destroyed with the context, which
// calls shutdown() first.
class LoopService final : public asio::execution_context::service, public TransferLoop {
public:
    // asio finds the service in a context by this object.
    static inline asio::execution_context::id id;

    explicit LoopService(asio::io_context& context)
        : asio::execution_context::service(context), context_(context),
          strand_(asio::make_strand(context.get_executor())) {
        curl::ensure_global_init();
        multi_ = curl_multi_init();
        const int epoll = ::epoll_create1(EPOLL_CLOEXEC);
        // If the epoll descriptor could not be made, ready_ stays empty and add() refuses every
        // transfer. on_socket can therefore use ready_ unchecked, as libcurl calls it for added
        // transfers.
        if (epoll >= 0) ready_.emplace(context, epoll);
        timer_.emplace(context);
        cancel_check_.emplace(context);
        curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &LoopService::on_socket);
        curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
        curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &LoopService::on_timer);
        curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
    }

    // Returns before the transfer is added; the posted handler holds a reference to the transfer
    // until then.
    void start(std::shared_ptr<LoopTransfer> transfer) override {
        asio::post(strand_, [this, transfer = std::move(transfer)]() mutable { add(std::move(transfer)); });
    }

    void stop(std::weak_ptr<LoopTransfer> transfer) override {
        asio::post(strand_, [this, transfer = std::move(transfer)] {
            // The weak pointer does not prolong the transfer's life. One that has already ended is
            // no longer in running_, so end() does nothing and finished() is not called twice.
            if (auto running = transfer.lock()) end(running->easy(), CURLE_ABORTED_BY_CALLBACK);
        });
    }

    [[nodiscard]] bool stopped() const override { return context_.stopped(); }
    [[nodiscard]] bool drives_this_thread() const override {
        return context_.get_executor().running_in_this_thread();
    }

private:
    // The context goes: the transfers are dropped, and everything bound to the context with them.
    void shutdown() override {
        LoopService* self = this;
        // Cleared only if it still points here, so that a loop installed later for another context
        // stays in place.
        installed.compare_exchange_strong(self, nullptr);
        closed_ = true;
        // The easy handles leave the multi handle before their transfers are released, and both
        // happen before curl_multi_cleanup. libcurl may call on_socket and on_timer during these
        // steps, so the descriptor and the timers are reset last.
        for (auto& [easy, transfer] : running_) curl_multi_remove_handle(multi_, easy);
        running_.clear();
        curl_multi_cleanup(multi_);
        multi_ = nullptr;
        ready_.reset();
        timer_.reset();
        cancel_check_.reset();
    }

    void add(std::shared_ptr<LoopTransfer> transfer) {
        if (closed_) return;
        CURL* easy = transfer->easy();
        // A stop asked for before this handler ran ends the transfer without touching libcurl.
        if (transfer->stop_requested()) {
            transfer->finished(CURLE_ABORTED_BY_CALLBACK);
            return;
        }
        if (!ready_) {
            transfer->finished(CURLE_OUT_OF_MEMORY);
            return;
        }
        // Entered in the map first, so the transfer is owned by the time libcurl knows its handle.
        // Adding the handle makes libcurl set its timer, and the timer's expiry starts the
        // transfer.
        running_.emplace(easy, std::move(transfer));
        if (CURLMcode added = curl_multi_add_handle(multi_, easy); added != CURLM_OK) {
            // Taken out of the map before finished() is called, so the loop no longer counts the
            // transfer as running.
            auto refused = std::move(running_.at(easy));
            running_.erase(easy);
            refused->finished(CURLE_FAILED_INIT);
            return;
        }
        watch_sockets();
        watch_cancel_flags();
    }

    // Takes a transfer out of the multi handle and tells it how it ended.
    void end(CURL* easy, CURLcode result) {
        auto found = running_.find(easy);
        // An unknown handle is ignored, which makes a second end() for the same transfer harmless.
        if (found == running_.end()) return;
        // The local pointer keeps the transfer, and with it the easy handle, alive through the
        // removal and the finished() call.
        auto transfer = std::move(found->second);
        running_.erase(found);
        curl_multi_remove_handle(multi_, easy);
        transfer->finished(result);
    }

    // Lets libcurl handle one socket's events, or its timeout when `socket` is
    // CURL_SOCKET_TIMEOUT. Transfers may complete in either case, so finished ones are collected
    // each time.
    void act(curl_socket_t socket, int events) {
        if (closed_) return;
        int still_running = 0;
        curl_multi_socket_action(multi_, socket, events, &still_running);
        collect_finished();
    }

    void collect_finished() {
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
            // The message is invalid once its handle is removed from the multi handle, so both
            // values are read from it before end() runs.
            if (message->msg == CURLMSG_DONE) end(message->easy_handle, message->data.result);
        }
    }

    // Waits until a socket libcurl watches is ready. The event loop's own wait only tells a
    // change of readiness, so every ready socket is handled before the next wait begins.
    void watch_sockets() {
        // At most one wait is pending; add() calls this for each new transfer.
        if (waiting_ || closed_) return;
        waiting_ = true;
        ready_->async_wait(asio::posix::stream_descriptor::wait_read,
                           asio::bind_executor(strand_, [this](boost::system::error_code ec) {
                               waiting_ = false;
                               if (!ec) handle_ready_sockets();
                           }));
    }

    // Drains the epoll set without blocking (timeout 0) and waits again once it is empty. After
    // eight rounds of up to 64 events it posts itself instead, so a busy transfer does not hold
    // the thread.
    void handle_ready_sockets() {
        epoll_event events[64];
        for (int round = 0; round < kRoundsInARow && !closed_; ++round) {
            const int count = ::epoll_wait(ready_->native_handle(), events, 64, 0);
            if (count < 0 && errno == EINTR) continue;
            if (count <= 0) {
                watch_sockets();
                return;
            }
            for (int i = 0; i < count; ++i) {
                int flags = 0;
                // A hang-up is passed on as readable, so that libcurl reads and finds the end of
                // the connection.
                if (events[i].events & (EPOLLIN | EPOLLHUP)) flags |= CURL_CSELECT_IN;
                if (events[i].events & EPOLLOUT) flags |= CURL_CSELECT_OUT;
                if (events[i].events & EPOLLERR) flags |= CURL_CSELECT_ERR;
                act(events[i].data.fd, flags);
            }
        }
        asio::post(strand_, [this] { handle_ready_sockets(); });
    }

    // Keeps a one-second timer going while some running transfer has a cancel flag. With no such
    // transfer it stops, and the next add() starts it again.
    void watch_cancel_flags() {
        if (checking_cancel_ || closed_) return;
        bool any = false;
        for (const auto& [easy, transfer] : running_) any |= transfer->cancel_flag() != nullptr;
        if (!any) return;
        checking_cancel_ = true;
        cancel_check_->expires_after(kCancelCheck);
        cancel_check_->async_wait(asio::bind_executor(strand_, [this](boost::system::error_code ec) {
            checking_cancel_ = false;
            if (ec || closed_) return;
            // Collected first because end() erases from running_, which would break the loop over
            // it.
            std::vector<CURL*> cancelled;
            for (const auto& [easy, transfer] : running_) {
                const auto* flag = transfer->cancel_flag();
                if (flag && flag->load(std::memory_order_relaxed)) cancelled.push_back(easy);
            }
            for (CURL* easy : cancelled) end(easy, CURLE_ABORTED_BY_CALLBACK);
            watch_cancel_flags();
        }));
    }

    // libcurl tells which sockets to watch for what.
    static int on_socket(CURL*, curl_socket_t socket, int what, void* user, void*) {
        auto* self = static_cast<LoopService*>(user);
        const int epoll = self->ready_->native_handle();
        if (what == CURL_POLL_REMOVE) {
            ::epoll_ctl(epoll, EPOLL_CTL_DEL, socket, nullptr);
            return 0;
        }
        epoll_event event{};
        event.data.fd = socket;
        if (what & CURL_POLL_IN) event.events |= EPOLLIN;
        if (what & CURL_POLL_OUT) event.events |= EPOLLOUT;
        // libcurl does not say whether a socket is new, so a change is tried first, and ENOENT
        // means that it has to be added.
        if (::epoll_ctl(epoll, EPOLL_CTL_MOD, socket, &event) != 0 && errno == ENOENT)
            ::epoll_ctl(epoll, EPOLL_CTL_ADD, socket, &event);
        return 0;
    }

    // libcurl asks to be called again after `timeout_ms` (-1: never). It must not be called from
    // within this function, so even a time of 0 goes through the timer.
    static int on_timer(CURLM*, long timeout_ms, void* user) {
        auto* self = static_cast<LoopService*>(user);
        // libcurl has one timeout at a time: a new one replaces the old, and -1 just removes it.
        self->timer_->cancel();
        if (timeout_ms < 0) return 0;
        self->timer_->expires_after(std::chrono::milliseconds(timeout_ms));
        self->timer_->async_wait(asio::bind_executor(self->strand_, [self](boost::system::error_code ec) {
            // A cancelled wait arrives with an error and must not count as a timeout.
            if (!ec) self->act(CURL_SOCKET_TIMEOUT, 0);
        }));
        return 0;
    }

    asio::io_context& context_;
    asio::strand<asio::io_context::executor_type> strand_;
    CURLM* multi_ = nullptr;
    std::optional<asio::posix::stream_descriptor> ready_;  // the epoll descriptor
    std::optional<asio::steady_timer> timer_;
    std::optional<asio::steady_timer> cancel_check_;
    // Keeps each transfer alive from add() until end() or shutdown().
    std::unordered_map<CURL*, std::shared_ptr<LoopTransfer>> running_;
    bool waiting_ = false;
    bool checking_cancel_ = false;
    bool closed_ = false;
};

// The loop of a process that installed none: a context and a thread of its own, kept to the end.
TransferLoop& own_loop() {
    struct Own {
        asio::io_context context{1};
        // Without this guard run() would return as soon as the context had no work, and later
        // transfers would not be driven.
        asio::executor_work_guard<asio::io_context::executor_type> keep{context.get_executor()};
        std::thread thread;
        LoopService* loop = nullptr;
    };
    // Made on first use, once even when several threads arrive together. It is not deleted,
    // because the detached thread goes on using the context.
    static Own* own = [] {
        auto* made = new Own();
        made->loop = &asio::use_service<LoopService>(made->context);
        made->thread = std::thread([made] { made->context.run(); });
        made->thread.detach();
        return made;
    }();
    return *own->loop;
}

}  // namespace

// Creates the context's loop, or finds the one it already has. Transfers started earlier stay on
// the loop they were given to.
void install_transfer_loop(asio::io_context& context) { installed.store(&asio::use_service<LoopService>(context)); }

// Falls back to the private loop as well after the installed context has shut down.
TransferLoop& transfer_loop() {
    if (LoopService* loop = installed.load()) return *loop;
    return own_loop();
}

}  // namespace vantrel::net
