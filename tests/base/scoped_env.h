// Sets or removes an environment variable for the length of a scope and puts the old
// value back afterwards, so tests that read the environment leave it as they found it.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace vantrel::test_support {

class ScopedEnv {
public:
    // `value` empty: the variable is removed for the scope.
    ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str())) saved_ = old;
        apply(value);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv() { apply(saved_); }

private:
    void apply(const std::optional<std::string>& value) const {
        if (value)
            ::setenv(name_.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }

    std::string name_;
    std::optional<std::string> saved_;
};

}  // namespace vantrel::test_support
