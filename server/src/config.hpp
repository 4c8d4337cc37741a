#pragma once

#include "result.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tidewell::server {

struct Config {
    std::string listen_host = "127.0.0.1";
    std::uint16_t listen_port = 8787;
    std::string data_dir = ".data/server";
    std::string web_root = "web/dist";
    std::string downloads_dir; // empty: /downloads/ is not served
    std::string allowed_origin = "tidewell://app";
    unsigned threads = 0; // 0: one per core
    std::size_t state_body_limit = std::size_t{2} * 1024 * 1024;
    std::size_t api_body_limit = std::size_t{64} * 1024;
    std::chrono::seconds session_ttl{std::chrono::hours(24 * 30)};
    std::chrono::seconds read_timeout{30};
    unsigned attempts_per_address = 100; // sign-in and sign-up attempts per window
    unsigned failures_per_account = 10;  // failed attempts on one email per window
    std::chrono::seconds attempt_window{15 * 60};
};

// Either a configuration to run with, or a text to print and exit with (--help).
struct ParsedConfig {
    Config config;
    std::optional<std::string> help_text;
};

using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;

// Flags win over environment variables (TIDEWELL_<FLAG>), which win over the defaults.
Result<ParsedConfig> parse_config(const std::vector<std::string>& args, const EnvLookup& env);

std::optional<std::string> process_env(const std::string& name);

} // namespace tidewell::server
