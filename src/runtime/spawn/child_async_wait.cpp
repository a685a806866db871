// Child::async_wait: watches a dup of the pidfd on the caller's executor; when it turns
// readable the child has exited and is reaped.
#include <fcntl.h>

#include <cerrno>
#include <memory>

#include <boost/asio/cancellation_state.hpp>
#include <boost/asio/compose.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>

#include "runtime/spawn/child.h"

namespace vantrel::process::detail {

namespace {

using boost::system::error_code;

error_code os_error(int err) { return error_code(err, boost::system::system_category()); }

class WaitOp {
public:
    explicit WaitOp(std::shared_ptr<ChildState> state) : state_(std::move(state)) {}

    template <class Self>
    void operator()(Self& self, error_code ec = {}) {
        switch (step_) {
            case Step::start:
                // Waiting has no side effect before the reap, so any kind of
                // cancellation may stop it.
                self.reset_cancellation_state(asio::enable_total_cancellation());
                if (!state_) return finish_later(self, asio::error::bad_descriptor);
                if (!reap(self)) return;
                return watch(self);
            case Step::watching:
                if (ec) return self.complete(ec, ExitStatus{});  // cancelled: the child stays unreaped
                if (!reap(self)) return;
                return watch(self);  // readable without an exit: watch again
            case Step::finishing: return self.complete(result_ec_, result_);
        }
    }

private:
    enum class Step { start, watching, finishing };

    // Tries to reap; false when the operation is finishing (reaped or failed).
    template <class Self>
    bool reap(Self& self) {
        const auto reaped = state_->poll_exit();
        if (!reaped) {
            finish(self, os_error(reaped.error()));
            return false;
        }
        if (*reaped) {
            result_ = **reaped;
            finish(self, {});
            return false;
        }
        return true;
    }

    template <class Self>
    void watch(Self& self) {
        if (!descriptor_) {
            const int fd = ::fcntl(state_->pidfd(), F_DUPFD_CLOEXEC, 3);
            if (fd < 0) return finish(self, os_error(errno));
            descriptor_ = std::make_unique<asio::posix::stream_descriptor>(self.get_io_executor());
            error_code ec;
            descriptor_->assign(fd, ec);
            if (ec) {
                ::close(fd);
                return finish(self, ec);
            }
        }
        step_ = Step::watching;
        descriptor_->async_wait(asio::posix::stream_descriptor::wait_read, std::move(self));
    }

    // Completes through the handler's executor: straight away when already running on
    // it after an inner wait, through a post when still inside the initiation.
    template <class Self>
    void finish(Self& self, error_code ec) {
        if (step_ == Step::watching) return self.complete(ec, result_);
        finish_later(self, ec);
    }

    template <class Self>
    void finish_later(Self& self, error_code ec) {
        result_ec_ = ec;
        step_ = Step::finishing;
        // Posted to the I/O executor and from there dispatched to the handler's own.
        auto io_executor = self.get_io_executor();
        asio::post(io_executor, std::move(self));
    }

    std::shared_ptr<ChildState> state_;
    std::unique_ptr<asio::posix::stream_descriptor> descriptor_;
    Step step_ = Step::start;
    error_code result_ec_;
    ExitStatus result_;
};

}  // namespace

void start_async_wait(asio::any_io_executor executor, std::shared_ptr<ChildState> state, WaitHandler handler) {
    asio::async_compose<WaitHandler, void(error_code, ExitStatus)>(WaitOp(std::move(state)), handler, executor);
}

}  // namespace vantrel::process::detail
