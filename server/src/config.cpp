/*
 * Reads the server's Config from environment variables, then command-line flags, through one table
 * of options. Each option pairs a flag, an environment name and a help text with an apply
 * function. That function parses a value, writes it into the Config, and returns an error text, or
 * nothing on success. The same table drives both parsing and the --help text, so adding an entry
 * covers both.
 */
#include "config.hpp"

#include <charconv>
#include <cstdlib>
#include <limits>
#include <span>
#include <string_view>

namespace tidewell::server {
namespace {

struct Option {
    const char* flag;
    const char* env;
    const char* help;
    // Returns the problem text without the option's name; parse_config prefixes the flag or
    // variable name.
    std::function<std::optional<std::string>(Config&, const std::string&)> apply;
};

// The whole text must be an integer: "8080x", an empty string, a leading '+' or a space all fail.
// A value out of T's range fails too, for example "70000" for a uint16_t.
template <class T> std::optional<T> parse_number(std::string_view text) {
    T value{};
    const auto* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc{} || ptr != end) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::string> apply_listen(Config& config, const std::string& value) {
    // The last colon is used, so "[::1]:8080" and "::1:8080" both split into host "::1" and port
    // 8080 once brackets are stripped.
    const auto colon = value.rfind(':');
    if (colon == std::string::npos) {
        return "expected host:port";
    }
    auto host = value.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    const auto port = parse_number<std::uint16_t>(std::string_view(value).substr(colon + 1));
    // Port 0 passes, because the optional holds a value; only an empty host or a non-number is
    // refused.
    if (host.empty() || !port) {
        return "expected host:port";
    }
    config.listen_host = host;
    config.listen_port = *port;
    return std::nullopt;
}

template <class T, class Set>
std::function<std::optional<std::string>(Config&, const std::string&)> positive(Set set) {
    return [set](Config& config, const std::string& value) -> std::optional<std::string> {
        const auto number = parse_number<T>(value);
        // For unsigned T, a minus sign already fails in parse_number; this comparison then rejects
        // zero, and negatives for signed T.
        if (!number || *number <= 0) {
            return "expected a positive whole number";
        }
        set(config, *number);
        return std::nullopt;
    };
}

std::vector<Option> options() {
    using std::chrono::seconds;
    // The table order is also the order of the --help lines.
    return {
        {"--listen", "TIDEWELL_LISTEN", "host:port to listen on; port 0 picks a free one",
         apply_listen},
        {"--data-dir", "TIDEWELL_DATA_DIR", "folder of the SQLite database",
         [](Config& c, const std::string& v) -> std::optional<std::string> {
             c.data_dir = v;
             return std::nullopt;
         }},
        {"--web-root", "TIDEWELL_WEB_ROOT", "the built front end (web/dist) served to browsers",
         [](Config& c, const std::string& v) -> std::optional<std::string> {
             c.web_root = v;
             return std::nullopt;
         }},
        {"--downloads-dir", "TIDEWELL_DOWNLOADS_DIR", "folder served under /downloads/",
         [](Config& c, const std::string& v) -> std::optional<std::string> {
             c.downloads_dir = v;
             return std::nullopt;
         }},
        {"--allowed-origin", "TIDEWELL_ALLOWED_ORIGIN",
         "the desktop page's origin, allowed to call the API cross-origin",
         [](Config& c, const std::string& v) -> std::optional<std::string> {
             c.allowed_origin = v;
             return std::nullopt;
         }},
        {"--threads", "TIDEWELL_THREADS", "I/O threads (default: one per core)",
         positive<unsigned>([](Config& c, unsigned v) { c.threads = v; })},
        {"--state-body-limit", "TIDEWELL_STATE_BODY_LIMIT", "largest /api/state body in bytes",
         positive<std::size_t>([](Config& c, std::size_t v) { c.state_body_limit = v; })},
        {"--api-body-limit", "TIDEWELL_API_BODY_LIMIT", "largest body of other calls in bytes",
         positive<std::size_t>([](Config& c, std::size_t v) { c.api_body_limit = v; })},
        {"--session-ttl", "TIDEWELL_SESSION_TTL",
         "seconds a session lasts after its last use (default 30 days)",
         positive<std::int64_t>([](Config& c, std::int64_t v) { c.session_ttl = seconds(v); })},
        {"--read-timeout", "TIDEWELL_READ_TIMEOUT", "seconds to wait for each request",
         positive<std::int64_t>([](Config& c, std::int64_t v) { c.read_timeout = seconds(v); })},
        {"--attempts-per-address", "TIDEWELL_ATTEMPTS_PER_ADDRESS",
         "sign-in and sign-up attempts per client address and window",
         positive<unsigned>([](Config& c, unsigned v) { c.attempts_per_address = v; })},
        {"--failures-per-account", "TIDEWELL_FAILURES_PER_ACCOUNT",
         "failed attempts per email address and window",
         positive<unsigned>([](Config& c, unsigned v) { c.failures_per_account = v; })},
        {"--attempt-window", "TIDEWELL_ATTEMPT_WINDOW", "seconds of the attempt limit's window",
         positive<std::int64_t>([](Config& c, std::int64_t v) { c.attempt_window = seconds(v); })},
    };
}

std::string help_text(const std::vector<Option>& all) {
    std::string text = "Usage: tidewell-server [options]\n\n"
                       "Every option can also be given as the environment variable shown.\n\n";
    for (const auto& option : all) {
        text += "  ";
        text += option.flag;
        text += " <value>  (";
        text += option.env;
        text += ")\n      ";
        text += option.help;
        text += '\n';
    }
    text += "  --help\n      print this text\n";
    return text;
}

} // namespace

Result<ParsedConfig> parse_config(const std::vector<std::string>& args, const EnvLookup& env) {
    const auto all = options();
    ParsedConfig parsed;

    // Environment values are applied first so flags applied afterwards overwrite them. A bad
    // variable fails here, even when --help is among the arguments.
    for (const auto& option : all) {
        if (auto value = env(option.env)) {
            if (auto problem = option.apply(parsed.config, *value)) {
                return Error{ErrorKind::invalid, std::string(option.env) + ": " + *problem};
            }
        }
    }

    for (std::size_t i = 0; i < args.size(); ++i) {
        const auto& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            parsed.help_text = help_text(all);
            // Help returns at once; arguments after it are neither applied nor checked.
            return parsed;
        }
        // Only the first '=' splits, so "--data-dir=a=b" gives the value "a=b".
        const auto equals = arg.find('=');
        const auto name = arg.substr(0, equals);
        const Option* match = nullptr;
        for (const auto& option : all) {
            if (name == option.flag) {
                match = &option;
            }
        }
        // Any argument that is not a known flag, including a bare word, is an error. Only --help
        // has a short form.
        if (match == nullptr) {
            return Error{ErrorKind::invalid, "unknown option " + name + " (see --help)"};
        }
        std::string value;
        if (equals != std::string::npos) {
            value = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            // The next argument is taken as the value even if it starts with "--", so "--threads
            // --listen" sets threads to "--listen" and fails there.
            value = args[++i];
        } else {
            return Error{ErrorKind::invalid, name + " needs a value"};
        }
        // A flag given twice applies twice; the last one wins.
        if (auto problem = match->apply(parsed.config, value)) {
            return Error{ErrorKind::invalid, name + ": " + *problem};
        }
    }
    return parsed;
}

std::optional<std::string> process_env(const std::string& name) {
    // Copied into a std::string immediately; a variable set to an empty value is returned as "",
    // not as nothing.
    const char* value = std::getenv(name.c_str()); // NOLINT(concurrency-mt-unsafe)
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

} // namespace tidewell::server
