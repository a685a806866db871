/*
 * An atomic exchange lets just the first answer through, even between threads; the destructor uses
 * the same flag to reject an unanswered call.
 */
#include "shell/bridge/responder.h"

#include "shell/shell_texts.h"

namespace vantrel::shell {

Responder::~Responder() {
    if (!answered_.exchange(true) && deliver_) deliver_(make_error(texts::command_not_answered(command_)));
}

bool Responder::answer(ErrorOr<nlohmann::ordered_json> reply) {
    if (answered_.exchange(true)) return false;
    if (deliver_) deliver_(std::move(reply));
    return true;
}

}  // namespace vantrel::shell
