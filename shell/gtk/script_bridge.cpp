/*
 * Connects the page's script messages to the CommandBridge and pushes events back into the page.
 * The constructor injects the page script at document start into top frames whose URL matches the
 * app origin, registers a reply-capable message handler under bridge_handler_name and ties its
 * signal to on_message through a SignalConnection. handle parses each message; fast commands are
 * dispatched and answered on the main thread, while slow ones run on a detached thread whose
 * answer is queued to the main loop in a PendingReply. emit evaluates page_event_script in the
 * view only while it shows the app origin. The destructor drops the signal before unregistering
 * the handler.
 */
#include "gtk/script_bridge.hpp"

#include "build_settings.hpp"
#include "core/page_script.hpp"

#include <boost/json.hpp>
#include <thread>

namespace tidewell::shell::gtk {

namespace json = boost::json;

namespace {

using ReplyPtr =
    std::unique_ptr<WebKitScriptMessageReply, decltype(&webkit_script_message_reply_unref)>;

// Turns the bridge's JSON answer into a JS string value in the page's context and completes the
// reply with it.
void send_reply(JSCContext* context, WebKitScriptMessageReply* reply, const json::value& answer) {
    // Sent as JSON text, which the page script parses: WebKit's conversion of
    // reply objects does not keep the order of their keys.
    const std::string text = json::serialize(answer);
    auto value = GObjectPtr<JSCValue>::adopt(jsc_value_new_string(context, text.c_str()));
    webkit_script_message_reply_return_value(reply, value.get());
}

// A slow command's answer, handed from its worker thread to the main loop.
struct PendingReply {
    // A retained reference, so the context still exists when the main loop delivers the answer
    // after the signal emission has ended.
    GObjectPtr<JSCContext> context;
    // Holds its own reference to the reply, taken in handle() before the worker starts.
    ReplyPtr reply;
    json::value answer;
};

// Runs on the main loop; returning G_SOURCE_REMOVE makes it a one-shot call.
gboolean deliver_pending_reply(gpointer data) {
    const auto* pending = static_cast<const PendingReply*>(data);
    send_reply(pending->context.get(), pending->reply.get(), pending->answer);
    return G_SOURCE_REMOVE;
}

void free_pending_reply(gpointer data) {
    // Ownership came through the main loop's C interface (see handle()).
    std::unique_ptr<PendingReply>(static_cast<PendingReply*>(data)).reset();
}

} // namespace

ScriptBridge::ScriptBridge(WebKitWebView* view, std::string window_label,
                           std::shared_ptr<const CommandBridge> commands,
                           const std::string& page_script)
    : m_view(view), m_content(GObjectPtr<WebKitUserContentManager>::retain(
                        webkit_web_view_get_user_content_manager(view))),
      m_window_label(std::move(window_label)), m_commands(std::move(commands)) {
    const std::string origin_pattern = std::string(build::app_origin) + "/*";
    // WebKit expects a null-terminated list of URL patterns.
    const char* allow_list[] = {origin_pattern.c_str(),
                                nullptr}; // NOLINT(modernize-avoid-c-arrays)
    WebKitUserScript* script =
        webkit_user_script_new(page_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
    webkit_user_content_manager_add_script(m_content.get(), script);
    // The content manager keeps its own reference to the script, so this drops only the one from
    // webkit_user_script_new.
    webkit_user_script_unref(script);

    const std::string name(bridge_handler_name);
    // A nullptr world name registers the handler in the default script world.
    webkit_user_content_manager_register_script_message_handler_with_reply(m_content.get(),
                                                                           name.c_str(), nullptr);
    // The signal detail restricts delivery to messages sent to this one handler name.
    const std::string signal = "script-message-with-reply-received::" + name;
    m_message_signal = std::make_unique<SignalConnection>(
        m_content.get(), signal.c_str(), G_CALLBACK(&ScriptBridge::on_message), this);
}

ScriptBridge::~ScriptBridge() {
    // The signal is disconnected first so that no message reaches this object while the handler is
    // being unregistered.
    m_message_signal.reset();
    const std::string name(bridge_handler_name);
    webkit_user_content_manager_unregister_script_message_handler(m_content.get(), name.c_str());
}

gboolean ScriptBridge::on_message(WebKitUserContentManager* /*manager*/, JSCValue* message,
                                  WebKitScriptMessageReply* reply, gpointer self) {
    static_cast<const ScriptBridge*>(self)->handle(message, reply);
    // TRUE tells WebKit the reply is handled, whether it is answered now or later from the worker
    // thread.
    return TRUE;
}

void ScriptBridge::handle(JSCValue* message, WebKitScriptMessageReply* reply) const {
    JSCContext* context = jsc_value_get_context(message);
    // Compact JSON of the message; a null result is parsed as "null", which is not an object and
    // so is dispatched like any other malformed request.
    const GCharPtr text(jsc_value_to_json(message, 0));
    const char* uri = webkit_web_view_get_uri(m_view);
    // A view with no URI yet passes an empty page URI, which dispatch must judge on its own.
    const std::string page_uri = uri != nullptr ? uri : "";
    json::value request;
    try {
        request = json::parse(text ? text.get() : "null");
    } catch (const std::exception&) {
        // Text that is not valid JSON gets an error reply at once instead of being dispatched.
        send_reply(context, reply, CommandBridge::reply(make_error("unreadable shell call")));
        return;
    }
    const json::value* command =
        request.is_object() ? request.as_object().if_contains("command") : nullptr;
    // Only a string "command" that is_slow_command accepts goes to a worker thread; everything
    // else, malformed requests included, is dispatched inline.
    const bool slow =
        command != nullptr && command->is_string() && is_slow_command(command->as_string());
    if (!slow) {
        const auto result = m_commands->dispatch({m_window_label, page_uri}, request);
        send_reply(context, reply, CommandBridge::reply(result));
        return;
    }
    // A restart waits for Skiff's readiness; the window stays responsive meanwhile.
    auto pending = std::make_unique<PendingReply>(PendingReply{
        GObjectPtr<JSCContext>::retain(context),
        ReplyPtr(webkit_script_message_reply_ref(reply), &webkit_script_message_reply_unref),
        json::value()});
    // The worker captures copies of the bridge, label, URI and request, and holds no pointer to
    // this ScriptBridge, which may be destroyed before the command finishes.
    std::thread([commands = m_commands, label = m_window_label, page_uri, request,
                 pending = std::move(pending)]() mutable {
        pending->answer = CommandBridge::reply(commands->dispatch({label, page_uri}, request));
        // nullptr selects the default main context; release hands the PendingReply to GLib, and
        // free_pending_reply deletes it after deliver_pending_reply has run.
        g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, &deliver_pending_reply,
                                   pending.release(), &free_pending_reply);
    }).detach();
}

void ScriptBridge::emit(std::string_view event, const json::value& payload) const {
    const char* uri = webkit_web_view_get_uri(m_view);
    // A null URI, before any load, or a page from another origin gets no events.
    if (uri == nullptr || !is_same_origin(uri, build::app_origin)) {
        return;
    }
    const std::string script = page_event_script(event, json::serialize(payload));
    // A length of -1 means the script is NUL-terminated; with no callback, the result is ignored.
    webkit_web_view_evaluate_javascript(m_view, script.c_str(), -1, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
}

} // namespace tidewell::shell::gtk
