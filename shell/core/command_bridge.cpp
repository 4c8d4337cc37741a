/*
 * Checks calls from the web page before they reach the shell. dispatch accepts only the main
 * window on the app origin, a message object whose string command is known and allowed, and args
 * that are an object, null or absent. run maps the name onto a shell facility or a workspace file
 * operation, and reply wraps any result in an {"ok": ...} envelope for the page.
 */
#include "core/command_bridge.hpp"

#include "core/opener_rule.hpp"

#include <boost/json.hpp>

namespace tidewell::shell {

namespace json = boost::json;

namespace {

// A missing argument and a non-string one give the same error.
Result<std::string> string_arg(const json::object& args, std::string_view name) {
    const json::value* value = args.if_contains(name);
    if (value == nullptr || !value->is_string()) {
        return make_error("missing string argument \"" + std::string(name) + "\"");
    }
    return std::string(value->as_string());
}

using FsOperation = Result<json::value> (*)(const WorkspaceScope&, std::string_view);

// The fs_ commands share this, so each differs only in the operation pointer it passes.
Result<json::value> with_path(const json::object& args, const WorkspaceScope& scope,
                              FsOperation operation) {
    auto path = string_arg(args, "path");
    if (!path) {
        return make_error(path.error());
    }
    return operation(scope, path.value());
}

} // namespace

bool is_same_origin(std::string_view uri, std::string_view origin) {
    if (uri.substr(0, origin.size()) != origin) {
        return false;
    }
    const std::string_view rest = uri.substr(origin.size());
    return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

// Built once on first use; it holds twelve names.
const std::set<std::string, std::less<>>& known_commands() {
    static const std::set<std::string, std::less<>> commands = {
        "get_skiff_status", "restart_skiff",     "open_url",           "run_program",
        "kill_program",     "fs_exists",         "fs_create_dir",      "fs_read_dir",
        "fs_read_file",     "fs_read_text_file", "fs_read_text_lines", "get_deep_links",
    };
    return commands;
}

// By default every known command is allowed, including run_program and kill_program, which run
// refuses anyway.
std::set<std::string, std::less<>> default_capability() {
    return known_commands();
}

bool is_slow_command(std::string_view command) {
    return command == "restart_skiff";
}

CommandBridge::CommandBridge(std::string app_origin, std::set<std::string, std::less<>> capability,
                             WorkspaceScope scope, BridgeFacilities facilities)
    : m_app_origin(std::move(app_origin)), m_capability(std::move(capability)),
      m_scope(std::move(scope)), m_facilities(std::move(facilities)) {}

Result<json::value> CommandBridge::dispatch(const BridgeCaller& caller,
                                            const json::value& message) const {
    // The window label and the page's origin must both match before the message is even read.
    if (caller.window_label != main_window_label ||
        !is_same_origin(caller.page_uri, m_app_origin)) {
        return make_error("this page may not call the shell");
    }
    const json::object* body = message.if_object();
    const json::value* command = body != nullptr ? body->if_contains("command") : nullptr;
    if (command == nullptr || !command->is_string()) {
        return make_error("a shell call needs a command name");
    }
    const std::string_view name = command->as_string();
    // Known names are checked before the capability, so a typo and a forbidden command give
    // different errors.
    if (!known_commands().contains(name)) {
        return make_error("unknown command: " + std::string(name));
    }
    if (!m_capability.contains(name)) {
        return make_error("command not allowed: " + std::string(name));
    }
    // A static empty object gives a reference that outlives the call when args is absent or null.
    static const json::object no_args;
    const json::value* args = body->if_contains("args");
    if (args != nullptr && !args->is_object() && !args->is_null()) {
        return make_error("command arguments must be an object");
    }
    return run(name, args != nullptr && args->is_object() ? args->as_object() : no_args);
}

Result<json::value> CommandBridge::run(std::string_view command, const json::object& args) const {
    if (command == "get_skiff_status") {
        return m_facilities.skiff_status().to_json();
    }
    if (command == "restart_skiff") {
        return m_facilities.restart_skiff().to_json();
    }
    if (command == "open_url") {
        auto url = string_arg(args, "url");
        if (!url) {
            return make_error(url.error());
        }
        // The URL must pass is_openable_url before anything is handed to the system opener.
        if (!is_openable_url(url.value())) {
            return make_error("not allowed to open " + url.value());
        }
        auto opened = m_facilities.open_in_system(url.value());
        if (!opened) {
            return make_error(opened.error());
        }
        return json::value(nullptr);
    }
    // These names are known and can be allowed, yet they always fail here.
    if (command == "run_program" || command == "kill_program") {
        return make_error("no program may be started or stopped from the page");
    }
    if (command == "get_deep_links") {
        json::array links;
        for (const auto& link : m_facilities.deep_links()) {
            links.emplace_back(link);
        }
        return json::value(std::move(links));
    }
    if (command == "fs_exists") {
        return with_path(args, m_scope, &workspace_fs::exists);
    }
    if (command == "fs_create_dir") {
        return with_path(args, m_scope, &workspace_fs::create_dir);
    }
    if (command == "fs_read_dir") {
        return with_path(args, m_scope, &workspace_fs::read_dir);
    }
    if (command == "fs_read_file") {
        return with_path(args, m_scope, &workspace_fs::read_file);
    }
    if (command == "fs_read_text_file") {
        return with_path(args, m_scope, &workspace_fs::read_text_file);
    }
    if (command == "fs_read_text_lines") {
        return with_path(args, m_scope, &workspace_fs::read_text_lines);
    }
    // Reached only if a known command has no branch above.
    return make_error("unknown command: " + std::string(command));
}

// Success gives {"ok":true,"result":...} and failure gives {"ok":false,"error":message}, so the
// page checks "ok" before reading the other field.
json::value CommandBridge::reply(const Result<json::value>& result) {
    if (result) {
        return json::object{{"ok", true}, {"result", result.value()}};
    }
    return json::object{{"ok", false}, {"error", result.error()}};
}

} // namespace tidewell::shell
