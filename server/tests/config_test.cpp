/*
 * Tests parse_config with fixed argument lists and a map-backed environment: flags beat variables
 * and variables beat defaults, bracketed IPv6 listen addresses are parsed, help text names the
 * flags and variables, and bad values are rejected.
 */
#include "config.hpp"

#include <gtest/gtest.h>
#include <map>

namespace tidewell::server {
namespace {

// Builds an EnvLookup from a map; names not in it read as unset.
EnvLookup env_of(std::map<std::string, std::string> values) {
    return [values = std::move(values)](const std::string& name) -> std::optional<std::string> {
        if (auto found = values.find(name); found != values.end()) {
            return found->second;
        }
        return std::nullopt;
    };
}

TEST(Config, FlagsWinOverEnvironmentWhichWinsOverDefaults) {
    // The listen address comes from the flag over TIDEWELL_LISTEN, data folder and origin from the
    // environment, and body limit and session lifetime from defaults.
    auto parsed = parse_config({"--listen", "127.0.0.1:0", "--web-root=/srv/web"},
                               env_of({{"TIDEWELL_LISTEN", "0.0.0.0:9000"},
                                       {"TIDEWELL_DATA_DIR", "/var/lib/tw"},
                                       {"TIDEWELL_ALLOWED_ORIGIN", "tidewell://dev"}}));
    ASSERT_TRUE(parsed.ok()) << parsed.error().message;
    const auto& config = parsed->config;
    EXPECT_EQ(config.listen_host, "127.0.0.1");
    EXPECT_EQ(config.listen_port, 0);
    EXPECT_EQ(config.data_dir, "/var/lib/tw");
    EXPECT_EQ(config.web_root, "/srv/web");
    EXPECT_EQ(config.allowed_origin, "tidewell://dev");
    EXPECT_EQ(config.state_body_limit, 2U * 1024 * 1024);
    EXPECT_EQ(config.session_ttl, std::chrono::hours(24 * 30));
}

TEST(Config, ListenAcceptsBracketedIpv6) {
    auto parsed = parse_config({"--listen", "[::1]:8080"}, env_of({}));
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(parsed->config.listen_host, "::1");
    EXPECT_EQ(parsed->config.listen_port, 8080);
}

TEST(Config, HelpListsEveryFlagWithItsVariable) {
    auto parsed = parse_config({"--help"}, env_of({}));
    ASSERT_TRUE(parsed.ok());
    ASSERT_TRUE(parsed->help_text);
    for (const char* text : {"--listen", "TIDEWELL_LISTEN", "--data-dir", "--web-root",
                             "--allowed-origin", "TIDEWELL_ALLOWED_ORIGIN", "--session-ttl"}) {
        EXPECT_NE(parsed->help_text->find(text), std::string::npos) << text;
    }
}

TEST(Config, RejectsBadValues) {
    // Each case must fail on its own: no port, port above 65535, empty host, zero or non-numeric
    // threads, negative lifetime, unknown flag, and a flag with no value.
    const std::vector<std::vector<std::string>> cases = {
        {"--listen", "localhost"}, {"--listen", "127.0.0.1:99999"},
        {"--listen", ":80"},       {"--threads", "0"},
        {"--threads", "many"},     {"--session-ttl", "-5"},
        {"--unknown", "x"},        {"--data-dir"},
    };
    for (const auto& args : cases) {
        EXPECT_FALSE(parse_config(args, env_of({})).ok()) << args[0];
    }
    // A bad value is rejected when it comes from the environment too, not only from a flag.
    EXPECT_FALSE(parse_config({}, env_of({{"TIDEWELL_LISTEN", "nonsense"}})).ok());
}

} // namespace
} // namespace tidewell::server
