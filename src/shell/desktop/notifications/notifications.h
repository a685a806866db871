// Desktop notifications through libnotify, sent from a thread of their own so that the main loop
// never waits for the notification server. A notification that cannot be shown is logged.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "base/error.h"

namespace vantrel::shell::desktop {

struct Notification {
    std::string title;
    std::string body;
    std::string icon;  // an icon name or file path; empty: none
};

class Notifier {
public:
    // Called on the notifier's thread with the outcome of one notification.
    using OnSent = std::function<void(ErrorOr<void>)>;

    explicit Notifier(std::string app_name);
    // Sends what is queued, then stops.
    ~Notifier();
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;

    // Any thread; returns at once. Failures are logged (and handed to `on_sent` when given).
    void show(Notification notification, OnSent on_sent = {});

private:
    struct Job {
        Notification notification;
        OnSent on_sent;
    };
    void run();

    std::string app_name_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace vantrel::shell::desktop
