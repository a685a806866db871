// The one libcurl multi handle of the process, driven by an Asio event loop: every exchange of
// the HTTP client waits on it, so no exchange holds a thread while it waits and any number of
// them may run at once. libcurl's sockets are watched through an epoll descriptor of the loop's
// own (level-triggered, as libcurl expects), which the event loop waits on; libcurl's timer is
// an Asio timer. Everything that touches the multi handle runs on one strand.
//
// Programs install the loop on one worker of their runtime at start-up; code that runs without
// one (test programs, tools) gets a loop on a thread of its own.
#pragma once

#include <atomic>
#include <memory>

#include <boost/asio/io_context.hpp>
#include <curl/curl.h>

namespace vantrel::net {

// One transfer the loop carries: an easy handle ready to go, told when it ends.
class LoopTransfer {
public:
    virtual ~LoopTransfer() = default;
    [[nodiscard]] virtual CURL* easy() const = 0;
    // The flag that stops the transfer once it holds true (looked at about once a second), or
    // null.
    [[nodiscard]] virtual const std::atomic<bool>* cancel_flag() const = 0;
    // Whether the one who waits for it has asked to stop it; such a transfer is not added.
    [[nodiscard]] virtual bool stop_requested() const = 0;
    // On the loop, once the handle is out of the multi handle again: how the transfer ended
    // (CURLE_ABORTED_BY_CALLBACK when it was stopped). The loop keeps no reference after this.
    virtual void finished(CURLcode result) = 0;
};

class TransferLoop {
public:
    // Adds the transfer to the multi handle; any thread. Should the loop go away first, the
    // transfer is dropped without being told.
    virtual void start(std::shared_ptr<LoopTransfer> transfer) = 0;
    // Ends the transfer unless it has ended already; any thread.
    virtual void stop(std::weak_ptr<LoopTransfer> transfer) = 0;
    // Whether the event loop that drives the transfers has stopped for good (its runtime shut
    // down): transfers started or running then never end on their own.
    [[nodiscard]] virtual bool stopped() const = 0;
    // Whether the calling thread is the one that drives the transfers.
    [[nodiscard]] virtual bool drives_this_thread() const = 0;

protected:
    ~TransferLoop() = default;
};

// Puts the process's transfer loop on `context`, which one thread runs, for as long as the
// context lives; the transfers still running when it goes are dropped.
void install_transfer_loop(boost::asio::io_context& context);

// The installed loop, or else one on a thread of its own that lasts as long as the process.
TransferLoop& transfer_loop();

}  // namespace vantrel::net
