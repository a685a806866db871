// The login state files of the agent home: the stored OpenAI API key, the login selector and
// the ChatGPT login state, seeded from the templates shipped beside the configuration template.
// Each is created 0600 and written through a temporary file.
#pragma once

#include <filesystem>

#include "base/error.h"

namespace vantrel::tov {

// `template_folder` holds the optional templates "openai-api-key.file", "login.file" and
// "chatgpt.file".
// - openai-api-key.file: created empty when missing, an existing one is kept. No key is ever
//   taken from the templates: a template that is not empty is ignored with a warning.
// - login.file: when missing, the login template's text (empty without one); a blank text
//   becomes "apiKey" when the session already has a stored key.
// - chatgpt.file: emptied on every run unless the template folder holds "chatgpt.file", in
//   which case it is neither created nor changed.
ErrorOr<void> seed_login_files(const std::filesystem::path& template_folder,
                               const std::filesystem::path& session_folder);

}  // namespace vantrel::tov
