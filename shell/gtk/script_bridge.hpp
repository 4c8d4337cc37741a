#pragma once
// Carries the page's {command, args} from a script message handler with reply
// to the CommandBridge, and pushes events back into the page.
#include "core/command_bridge.hpp"
#include "gtk/gobject_ptr.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <webkit2/webkit2.h>

namespace tidewell::shell::gtk {

class ScriptBridge {
public:
    ScriptBridge(WebKitWebView* view, std::string window_label,
                 std::shared_ptr<const CommandBridge> commands, const std::string& page_script);
    ScriptBridge(const ScriptBridge&) = delete;
    ScriptBridge& operator=(const ScriptBridge&) = delete;
    ~ScriptBridge();

    // Delivers an event to the page's listeners, if the page is ours.
    void emit(std::string_view event, const boost::json::value& payload) const;

private:
    static gboolean on_message(WebKitUserContentManager* manager, JSCValue* message,
                               WebKitScriptMessageReply* reply, gpointer self);
    void handle(JSCValue* message, WebKitScriptMessageReply* reply) const;

    WebKitWebView* m_view; // owned by its window
    GObjectPtr<WebKitUserContentManager> m_content;
    std::string m_window_label;
    std::shared_ptr<const CommandBridge> m_commands;
    std::unique_ptr<SignalConnection> m_message_signal;
};

} // namespace tidewell::shell::gtk
