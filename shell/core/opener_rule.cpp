#include "core/opener_rule.hpp"

#include <regex>
#include <string>

namespace tidewell::shell {

bool is_openable_url(std::string_view url) {
    static const std::regex accepted(R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)");
    // A URL is one line; std::regex's "." would otherwise stop at a line end anyway.
    return std::regex_search(std::string(url), accepted, std::regex_constants::match_continuous);
}

} // namespace tidewell::shell
