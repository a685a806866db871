// Where the notification commands hand their notifications: the program manages one over the
// desktop's notifications; tests give a recording one.
#pragma once

#include <string>

namespace vantrel::sdk::notification {

class NotificationSender {
public:
    virtual ~NotificationSender() = default;
    // Delivers on a thread of its own and reports nothing back.
    virtual void show(std::string title, std::string body) = 0;
};

}  // namespace vantrel::sdk::notification
