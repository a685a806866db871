/*
 * Queues notifications from any thread and sends them one by one on a worker thread. show() adds a
 * job and wakes run(), which takes it, passes it to send() and reports the outcome to the log and
 * the job's callback. The mutex guards the queue and the stop flag, and is not held while sending.
 * Destruction sets the flag and waits until the queue is drained.
 */
#include "shell/desktop/notifications/notifications.h"

#include <libnotify/notify.h>

#include "shell/desktop/log_category.h"

namespace vantrel::shell::desktop {

namespace {

ErrorOr<void> send(const Notification& notification) {
    NotifyNotification* shown = notify_notification_new(
        notification.title.c_str(), notification.body.empty() ? nullptr : notification.body.c_str(),
        notification.icon.empty() ? nullptr : notification.icon.c_str());
    GError* error = nullptr;
    const bool ok = notify_notification_show(shown, &error) != FALSE;
    // Drops only the local object; a notification already handed to the server stays on screen.
    g_object_unref(shown);
    if (ok) return {};
    std::string message = error != nullptr ? error->message : "the notification server refused it";
    if (error != nullptr) g_error_free(error);
    return make_error("could not show a notification: " + message);
}

}  // namespace

// The thread starts in the initialiser list and uses the other members at once, which works
// because thread_ is declared last and so is built after them.
Notifier::Notifier(std::string app_name) : app_name_(std::move(app_name)), thread_([this] { run(); }) {}

Notifier::~Notifier() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    // Waits for every queued job, callbacks included. The notifier must therefore not be destroyed
    // from an on_sent callback, since that thread would be joining itself.
    thread_.join();
}

void Notifier::show(Notification notification, OnSent on_sent) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(Job{std::move(notification), std::move(on_sent)});
    }
    wake_.notify_one();
}

void Notifier::run() {
    // libnotify keeps process-wide state: only this thread touches it.
    const bool owns_setup = notify_is_initted() == FALSE && notify_init(app_name_.c_str()) != FALSE;
    // Also true when other code had set libnotify up before. If setup failed, the loop still runs,
    // so each job gets its error and its callback.
    const bool initialised = notify_is_initted() != FALSE;
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // The wait ends with an empty queue only when stopping, so jobs queued before the stop
            // are still sent.
            if (queue_.empty()) break;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        // The lock has ended by now, so a slow server does not hold up show().
        ErrorOr<void> result = initialised ? send(job.notification) : make_error("could not set up notifications");
        if (!result) log::warn(kDesktopLog, "notification not shown", {{"error", result.error().message}});
        if (job.on_sent) job.on_sent(std::move(result));
    }
    if (owns_setup) notify_uninit();
}

}  // namespace vantrel::shell::desktop
