// The fixed texts of the screen protocol: the server page, form keys, query pairs and the
// error texts its requests fail with, in one place for the code and its tests.
#pragma once

#include <string_view>

namespace tuiostrel::protocol_text {

inline constexpr std::string_view kPage = "/ostrel/ostrel.aspx";
inline constexpr std::string_view kFormContentType = "application/x-www-form-urlencoded";
inline constexpr std::string_view kCookiePrefix = "sys_sesid=";

// Form keys of a key post.
inline constexpr std::string_view kKey = "key";
inline constexpr std::string_view kFieldPrefix = "ses2.win.";
inline constexpr std::string_view kCursorColumn = "csrCol";
inline constexpr std::string_view kCursorRow = "csrLin";

// What the debug log shows in place of a secret.
inline constexpr std::string_view kMasked = "***";

// Errors.
inline constexpr std::string_view kDecodeBody = "error decoding response body";
inline constexpr std::string_view kReplyTooLarge = "the server's reply is larger than 64 MiB";  // kMaxReplyBytes
inline constexpr std::string_view kNoSession = "the sign-on reply carries no session id";
inline constexpr std::string_view kQuitNotPosted = "cannot post Quit: the application loop is gone";
inline constexpr std::string_view kInvalidBaseUrl = "invalid server URL";

}  // namespace tuiostrel::protocol_text
