#pragma once
// The page's commands: who may call them and what each one does. The platform
// backend carries {command, args} here and the answer back to the page.
#include "core/result.hpp"
#include "core/skiff_supervisor.hpp"
#include "core/workspace.hpp"

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tidewell::shell {

inline constexpr std::string_view main_window_label = "main";

// Where a call comes from: the window's label and the URI of its page.
struct BridgeCaller {
    std::string_view window_label;
    std::string_view page_uri;
};

// True when `uri` belongs to `origin` ("tidewell://app"): same scheme and host.
[[nodiscard]] bool is_same_origin(std::string_view uri, std::string_view origin);

// Every command the shell knows; the capability below grants a subset.
[[nodiscard]] const std::set<std::string, std::less<>>& known_commands();
// The capability of the window "main" (all known commands).
[[nodiscard]] std::set<std::string, std::less<>> default_capability();

// Commands whose work may block for seconds; the backend runs them off the UI thread.
[[nodiscard]] bool is_slow_command(std::string_view command);

struct BridgeFacilities {
    std::function<SkiffStatus()> skiff_status;
    std::function<SkiffStatus()> restart_skiff;
    // Hands an accepted URL to the system's default handler.
    std::function<Result<Unit>(const std::string& url)> open_in_system;
    std::function<std::vector<std::string>()> deep_links;
};

class CommandBridge {
public:
    CommandBridge(std::string app_origin, std::set<std::string, std::less<>> capability,
                  WorkspaceScope scope, BridgeFacilities facilities);

    // `message` is the page's {command, args}.
    [[nodiscard]] Result<boost::json::value> dispatch(const BridgeCaller& caller,
                                                      const boost::json::value& message) const;

    // The page's answer: {ok: true, result} or {ok: false, error}.
    [[nodiscard]] static boost::json::value reply(const Result<boost::json::value>& result);

private:
    [[nodiscard]] Result<boost::json::value> run(std::string_view command,
                                                 const boost::json::object& args) const;

    std::string m_app_origin;
    std::set<std::string, std::less<>> m_capability;
    WorkspaceScope m_scope;
    BridgeFacilities m_facilities;
};

} // namespace tidewell::shell
