// Services that the application keeps for its whole life, one per type, shared by every
// thread: `manage` stores one, `get` finds it (nullptr when none of that type is managed).
#pragma once

#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace vantrel::shell {

class ManagedServices {
public:
    // False when a service of this type is already managed; the first one stays.
    template <class T>
    bool manage(std::shared_ptr<T> service) {
        std::lock_guard lock(mutex_);
        return services_.try_emplace(std::type_index(typeid(T)), std::static_pointer_cast<void>(std::move(service)))
            .second;
    }

    template <class T>
    [[nodiscard]] std::shared_ptr<T> get() const {
        std::lock_guard lock(mutex_);
        const auto found = services_.find(std::type_index(typeid(T)));
        if (found == services_.end()) return nullptr;
        return std::static_pointer_cast<T>(found->second);
    }

private:
    mutable std::mutex mutex_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
};

}  // namespace vantrel::shell
