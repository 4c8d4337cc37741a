#pragma once
// The script the shell runs at document start in its own pages: it installs
// window.__TIDEWELL_SHELL__ and the interception of "_blank" links.
#include <string>
#include <string_view>

namespace tidewell::shell {

inline constexpr std::string_view bridge_handler_name = "tidewell";

[[nodiscard]] std::string page_bridge_script(std::string_view version,
                                             std::string_view service_base_url);

// JavaScript that delivers one event to the page's listeners.
[[nodiscard]] std::string page_event_script(std::string_view event, std::string_view payload_json);

} // namespace tidewell::shell
