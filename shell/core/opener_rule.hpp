#pragma once
// Which URLs the page may hand to the system's default handler.
#include <string_view>

namespace tidewell::shell {

// Accepts exactly what "^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+" matches.
[[nodiscard]] bool is_openable_url(std::string_view url);

} // namespace tidewell::shell
