#pragma once
// The GTK 3 + WebKitGTK backend: the application, its one window "main", the
// web view on the embedded front end, deep links and the system opener.
#include "core/command_bridge.hpp"
#include "core/result.hpp"
#include "core/skiff_supervisor.hpp"
#include "gtk/gobject_ptr.hpp"
#include "gtk/scheme_handler.hpp"
#include "gtk/script_bridge.hpp"

#include <filesystem>
#include <gtk/gtk.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <webkit2/webkit2.h>

namespace tidewell::shell::gtk {

struct DesktopOptions {
    // Lets WebKitWebDriver drive the window (end-to-end tests only).
    bool automation = false;
    // Where the web view keeps local storage and caches; the default otherwise.
    std::optional<std::filesystem::path> data_dir;
    std::filesystem::path workspace_root;
    // Posts "[tidewell] first paint" to the log after two animation frames.
    bool report_first_paint = false;
    // Compositing: WebKit's own policy unless set (see bench/RESULTS.md).
    std::optional<WebKitHardwareAccelerationPolicy> compositing;
};

class DesktopApp {
public:
    DesktopApp(DesktopOptions options, std::shared_ptr<SkiffSupervisor> supervisor);
    DesktopApp(const DesktopApp&) = delete;
    DesktopApp& operator=(const DesktopApp&) = delete;
    ~DesktopApp();

    // Runs the event loop; an error when the application cannot run.
    Result<int> run(int argc, char** argv);

private:
    static void on_activate(GtkApplication* app, gpointer self);
    static void on_open(GApplication* app, GFile** files, gint count, const gchar* hint,
                        gpointer self);
    static gboolean on_close_request(GtkWidget* window, GdkEvent* event, gpointer self);
    static void on_view_close(WebKitWebView* view, gpointer self);
    static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer self);
    static void on_automation_started(WebKitWebContext* context, WebKitAutomationSession* session,
                                      gpointer self);
    static WebKitWebView* on_automation_create_view(WebKitAutomationSession* session,
                                                    gpointer self);
    static void on_first_paint(WebKitUserContentManager* manager, JSCValue* value, gpointer self);

    void ensure_window();
    void add_deep_links(std::vector<std::string> links);
    [[nodiscard]] GObjectPtr<WebKitWebContext> make_web_context() const;

    DesktopOptions m_options;
    std::shared_ptr<SkiffSupervisor> m_supervisor;
    GObjectPtr<GtkApplication> m_app;
    GObjectPtr<WebKitWebContext> m_context;
    SchemeHandler m_scheme;
    std::vector<std::string> m_deep_links;
    GtkWidget* m_window = nullptr; // owned by GTK; lives until the application quits
    WebKitWebView* m_view = nullptr;
    std::unique_ptr<ScriptBridge> m_bridge;
    std::vector<std::unique_ptr<SignalConnection>> m_signals;
};

} // namespace tidewell::shell::gtk
