#include "runtime/spawn/reaper.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <spdlog/spdlog.h>

namespace vantrel::process::detail {

namespace {

class Reaper {
public:
    Reaper() : wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
        if (!wake_) {
            spdlog::error("process reaper: eventfd failed: {}", std::strerror(errno));
            return;
        }
        // The thread must never take a signal meant for the program's own handling.
        sigset_t all, previous;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &previous);
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
        pthread_t thread;
        const int rc = pthread_create(&thread, &attr, &Reaper::run, this);
        pthread_attr_destroy(&attr);
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        if (rc == 0) {
            running_ = true;
        } else {
            spdlog::error("process reaper: cannot start its thread: {}", std::strerror(rc));
        }
    }

    void add(std::shared_ptr<ChildState> child) {
        {
            std::lock_guard lock(mutex_);
            pending_.push_back(std::move(child));
        }
        wake();
    }

    [[nodiscard]] bool running() const { return running_; }

private:
    static void* run(void* self) {
        static_cast<Reaper*>(self)->loop();
        return nullptr;
    }

    void wake() {
        const std::uint64_t one = 1;
        // A full counter already means "wake up"; nothing else can go wrong here.
        [[maybe_unused]] const auto n = ::write(wake_.get(), &one, sizeof one);
    }

    void loop() {
        std::vector<std::shared_ptr<ChildState>> watched;
        std::vector<pollfd> fds;
        for (;;) {
            {
                std::lock_guard lock(mutex_);
                watched = pending_;
            }
            fds.clear();
            fds.push_back({wake_.get(), POLLIN, 0});
            for (const auto& child : watched) fds.push_back({child->pidfd(), POLLIN, 0});

            if (::poll(fds.data(), fds.size(), -1) < 0) {
                // EINTR cannot happen with every signal blocked; anything else
                // (ENOMEM) is worth a pause rather than a busy loop.
                if (errno != EINTR) std::this_thread::sleep_for(std::chrono::milliseconds(50));
                continue;
            }
            if (fds[0].revents != 0) {
                std::uint64_t count;
                [[maybe_unused]] const auto n = ::read(wake_.get(), &count, sizeof count);
            }

            std::vector<const ChildState*> done;
            for (std::size_t i = 0; i < watched.size(); ++i) {
                if (fds[i + 1].revents == 0) continue;
                const auto reaped = watched[i]->poll_exit();
                // An error (ECHILD: reaped by someone else) also ends our interest.
                if (!reaped || reaped->has_value()) done.push_back(watched[i].get());
            }
            watched.clear();
            if (!done.empty()) {
                std::lock_guard lock(mutex_);
                std::erase_if(pending_, [&](const std::shared_ptr<ChildState>& child) {
                    return std::find(done.begin(), done.end(), child.get()) != done.end();
                });
            }
        }
    }

    UniqueFd wake_;
    bool running_ = false;
    std::mutex mutex_;
    std::vector<std::shared_ptr<ChildState>> pending_;
};

Reaper& reaper() {
    // Never destroyed: the detached thread may run until the process ends.
    static Reaper* const instance = new Reaper();
    return *instance;
}

}  // namespace

void reap_in_background(std::shared_ptr<ChildState> child) {
    if (!child || child->status()) return;
    Reaper& r = reaper();
    if (!r.running()) return;  // reported once when it failed to start
    r.add(std::move(child));
}

}  // namespace vantrel::process::detail
