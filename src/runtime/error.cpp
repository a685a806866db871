/*
 * Supplies the text for the runtime's error numbers, through one shared category object; a number
 * without a case of its own still gets a message.
 */
#include "runtime/error.h"

#include <string>

namespace vantrel::rt::error {
namespace {

class RuntimeCategory final : public boost::system::error_category {
public:
    const char* name() const noexcept override { return "vantrel.runtime"; }

    std::string message(int value) const override {
        switch (value) {
            case closed:
                return "channel closed";
            default:
                return "unknown runtime error";
        }
    }
};

}  // namespace

const boost::system::error_category& runtime_category() noexcept {
    // Categories without an id compare by address, so `closed` codes are equal only because this
    // one object is handed out.
    static const RuntimeCategory category;
    return category;
}

}  // namespace vantrel::rt::error
