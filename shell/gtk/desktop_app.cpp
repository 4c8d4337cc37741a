/*
 * Runs the desktop shell on GTK 3 and WebKitGTK. run creates a single-instance GtkApplication
 * whose activate and open signals both lead to ensure_window, which builds the context, view,
 * window and script bridge, starts the supervisor and loads the start page. Links from open are
 * kept in m_deep_links and emitted to the page through the bridge. The navigation policy keeps the
 * view on the shell's origin and hands web links to the system browser, and closing the window
 * stops the supervisor.
 */
#include "gtk/desktop_app.hpp"

#include "build_settings.hpp"
#include "core/opener_rule.hpp"
#include "core/page_script.hpp"
#include "core/window_icon.hpp"

#include <boost/json.hpp>
#include <sstream>

namespace tidewell::shell::gtk {

namespace {

// This name must match the one the beacon script posts to,
// window.webkit.messageHandlers.tidewellFirstPaint, or the first-paint message has no receiver.
constexpr const char* first_paint_handler = "tidewellFirstPaint";

// Splits on any whitespace, so an empty or blank setting gives an empty list.
std::vector<std::string> split_words(std::string_view text) {
    std::istringstream in{std::string(text)};
    std::vector<std::string> words;
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

// Builds the scheme handler's policy from the build settings, turning each space-separated host
// list into a vector.
PolicySources policy_from_build() {
    return {std::string(build::app_origin), std::string(build::service_base_url),
            split_words(build::scene_asset_hosts), split_words(build::scene_api_hosts),
            split_words(build::package_cdn)};
}

Result<Unit> open_in_system(const std::string& url) {
    GError* raw_error = nullptr;
    if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &raw_error) == FALSE) {
        // The wrapper takes ownership of the GError, and a failure without one still gets a
        // message naming the URL.
        const GErrorPtr error(raw_error);
        return make_error(error ? error->message : "cannot open " + url);
    }
    return Unit{};
}

bool may_stay_in_window(std::string_view uri) {
    // Only the app origin, about: pages such as about:blank and, when set, the development URL's
    // origin may load in the view. With no development URL, that third test is skipped.
    return is_same_origin(uri, build::app_origin) || uri.substr(0, 6) == "about:" ||
           (!std::string_view(build::development_url).empty() &&
            is_same_origin(uri, build::development_url));
}

std::string start_page() {
    // A non-empty development URL replaces the embedded index page as the first page loaded.
    if (!std::string_view(build::development_url).empty()) {
        return std::string(build::development_url);
    }
    return std::string(build::app_origin) + "/index.html";
}

} // namespace

// The scheme handler is built once, from the compiled-in assets and the build policy, and is
// installed on the context later in ensure_window.
DesktopApp::DesktopApp(DesktopOptions options, std::shared_ptr<SkiffSupervisor> supervisor)
    : m_options(std::move(options)), m_supervisor(std::move(supervisor)),
      m_scheme(EmbeddedAssets::compiled(), policy_from_build()) {}

DesktopApp::~DesktopApp() {
    // Releases the script bridge before disconnecting the signals, which is the reverse of the
    // default member destruction order. The bridge's last facility captures this, so the bridge
    // must not outlive the app.
    m_bridge.reset();
    m_signals.clear();
}

GObjectPtr<WebKitWebContext> DesktopApp::make_web_context() const {
    GObjectPtr<WebKitWebsiteDataManager> data;
    if (m_options.data_dir) {
        // A given data directory is split into data and cache subfolders. Otherwise, the user's
        // data and cache directories each get a tidewell-desktop folder.
        const std::string base = (*m_options.data_dir / "data").string();
        const std::string cache = (*m_options.data_dir / "cache").string();
        data = GObjectPtr<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new(
            "base-data-directory", base.c_str(), "base-cache-directory", cache.c_str(), nullptr));
    } else {
        const std::string name = "tidewell-desktop";
        const GCharPtr base(g_build_filename(g_get_user_data_dir(), name.c_str(), nullptr));
        const GCharPtr cache(g_build_filename(g_get_user_cache_dir(), name.c_str(), nullptr));
        data = GObjectPtr<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new(
            "base-data-directory", base.get(), "base-cache-directory", cache.get(), nullptr));
    }
    auto context = GObjectPtr<WebKitWebContext>::adopt(
        webkit_web_context_new_with_website_data_manager(data.get()));
    webkit_web_context_set_cache_model(context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    return context;
}

Result<int> DesktopApp::run(int argc, char** argv) {
    const std::string app_id(build::bundle_identifier);
    // An invalid identifier ends run with an error before any GTK object is created.
    if (g_application_id_is_valid(app_id.c_str()) == FALSE) {
        return make_error("invalid application id " + app_id);
    }
    // One instance per session bus: a second launch with a link hands the
    // link to the running window and exits.
    m_app = GObjectPtr<GtkApplication>::adopt(
        gtk_application_new(app_id.c_str(), G_APPLICATION_HANDLES_OPEN));
    if (!m_app) {
        return make_error("cannot create the application");
    }
    m_signals.push_back(std::make_unique<SignalConnection>(
        m_app.get(), "activate", G_CALLBACK(&DesktopApp::on_activate), this));
    m_signals.push_back(std::make_unique<SignalConnection>(m_app.get(), "open",
                                                           G_CALLBACK(&DesktopApp::on_open), this));
    // Blocks until the application quits. activate and open are emitted from inside this call, so
    // ensure_window runs during it.
    const int status = g_application_run(G_APPLICATION(m_app.get()), argc, argv);
    m_bridge.reset();
    // A non-zero status after the window opened is passed through as a value; only a failure
    // before any window existed becomes an error.
    if (status != 0 && m_window == nullptr) {
        return make_error("the application ended before its window opened (status " +
                          std::to_string(status) + ")");
    }
    return status;
}

void DesktopApp::on_activate(GtkApplication* /*app*/, gpointer self) {
    static_cast<DesktopApp*>(self)->ensure_window();
}

void DesktopApp::on_open(GApplication* /*app*/, GFile** files, gint count, const gchar* /*hint*/,
                         gpointer self) {
    auto* app = static_cast<DesktopApp*>(self);
    std::vector<std::string> links;
    // A file whose URI cannot be produced is dropped without a message.
    for (gint i = 0; i < count; ++i) {
        const GCharPtr uri(
            g_file_get_uri(files[i])); // NOLINT(cppcoreguidelines-pro-bounds-pointer-arithmetic)
        if (uri) {
            links.emplace_back(uri.get());
        }
    }
    // The window, and with it the bridge, is created first so that add_deep_links can emit the
    // links and not only store them.
    app->ensure_window();
    app->add_deep_links(std::move(links));
    gtk_window_present(GTK_WINDOW(app->m_window));
}

void DesktopApp::add_deep_links(std::vector<std::string> links) {
    if (links.empty()) {
        return;
    }
    boost::json::array payload;
    for (const auto& link : links) {
        payload.emplace_back(link);
    }
    // Every link is kept for the whole run, so the facility returning m_deep_links hands back all
    // links received so far. The event carries only this batch.
    m_deep_links.insert(m_deep_links.end(), links.begin(), links.end());
    if (m_bridge) {
        m_bridge->emit("deep-link", payload);
    }
}

void DesktopApp::ensure_window() {
    // A second activation only raises the existing window, so the context, view and bridge are
    // built just once.
    if (m_window != nullptr) {
        gtk_window_present(GTK_WINDOW(m_window));
        return;
    }
    m_context = make_web_context();
    // The scheme must be on the context before the view is created from it and before the start
    // page loads.
    m_scheme.install(m_context.get());
    if (m_options.automation) {
        webkit_web_context_set_automation_allowed(m_context.get(), TRUE);
        m_signals.push_back(std::make_unique<SignalConnection>(
            m_context.get(), "automation-started", G_CALLBACK(&DesktopApp::on_automation_started),
            this));
    }

    auto content = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
    WebKitSettings* settings = webkit_settings_new();
    if (m_options.compositing) {
        webkit_settings_set_hardware_acceleration_policy(settings, *m_options.compositing);
    }
    // Developer tools are enabled only in automation mode.
    webkit_settings_set_enable_developer_extras(settings, m_options.automation ? TRUE : FALSE);
    m_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", m_context.get(),
                                          "user-content-manager", content.get(), "settings",
                                          settings, "is-controlled-by-automation",
                                          m_options.automation ? TRUE : FALSE, nullptr));
    // Drops the reference taken by webkit_settings_new once the view has been given the settings.
    g_object_unref(settings);

    // 8, 8, 10 is the same colour as the CSS #08080a below, so the view and window match before
    // the page paints.
    const GdkRGBA background{8.0 / 255, 8.0 / 255, 10.0 / 255, 1.0};
    webkit_web_view_set_background_color(m_view, &background);

    m_window = gtk_application_window_new(m_app.get());
    // The CSS rule below selects #main by widget name, so it applies only if main_window_label is
    // that name.
    gtk_widget_set_name(m_window, std::string(main_window_label).c_str());
    const WindowIconPixels icon = window_icon_rgba();
    // g_bytes_new copies the pixels, so the local array may go away. The pixbuf is RGB with alpha,
    // 8 bits per channel and a row stride of 32 × 4 = 128 bytes.
    auto icon_bytes = std::unique_ptr<GBytes, decltype(&g_bytes_unref)>(
        g_bytes_new(icon.data(), icon.size()), &g_bytes_unref);
    auto icon_pixbuf = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_bytes(
        icon_bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(window_icon_size),
        static_cast<int>(window_icon_size), static_cast<int>(window_icon_size * 4)));
    gtk_window_set_icon(GTK_WINDOW(m_window), icon_pixbuf.get());
    gtk_window_set_title(GTK_WINDOW(m_window), std::string(build::product_name).c_str());
    gtk_window_set_default_size(GTK_WINDOW(m_window), build::window_width, build::window_height);
    GdkGeometry minimum{};
    minimum.min_width = build::window_min_width;
    minimum.min_height = build::window_min_height;
    gtk_window_set_geometry_hints(GTK_WINDOW(m_window), nullptr, &minimum, GDK_HINT_MIN_SIZE);
    // The window's own colour shows until the page paints.
    auto css = GObjectPtr<GtkCssProvider>::adopt(gtk_css_provider_new());
    gtk_css_provider_load_from_data(css.get(), "#main { background-color: #08080a; }", -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(m_window),
                                   GTK_STYLE_PROVIDER(css.get()),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    gtk_container_add(GTK_CONTAINER(m_window), GTK_WIDGET(m_view));

    // The last facility captures this and returns m_deep_links, which is why run and the
    // destructor drop the bridge before the app goes.
    auto commands = std::make_shared<const CommandBridge>(
        std::string(build::app_origin), default_capability(),
        WorkspaceScope(m_options.workspace_root),
        BridgeFacilities{[supervisor = m_supervisor] { return supervisor->status(); },
                         [supervisor = m_supervisor] { return supervisor->restart(); },
                         &open_in_system,
                         [this] {
                             return m_deep_links;
                         }});
    m_bridge =
        std::make_unique<ScriptBridge>(m_view, std::string(main_window_label), commands,
                                       page_bridge_script(build::version, build::service_base_url));

    if (m_options.report_first_paint) {
        // The handler is registered before its detailed signal is connected and the beacon added,
        // so the first posted message has a receiver.
        webkit_user_content_manager_register_script_message_handler(content.get(),
                                                                    first_paint_handler);
        m_signals.push_back(std::make_unique<SignalConnection>(
            content.get(), (std::string("script-message-received::") + first_paint_handler).c_str(),
            G_CALLBACK(&DesktopApp::on_first_paint), this));
        // Two nested animation frames wait until a frame has been produced after document end, and
        // the script runs in the top frame only.
        const char* beacon = "requestAnimationFrame(() => requestAnimationFrame(() => "
                             "window.webkit.messageHandlers.tidewellFirstPaint.postMessage(1)));";
        WebKitUserScript* script =
            webkit_user_script_new(beacon, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, nullptr, nullptr);
        webkit_user_content_manager_add_script(content.get(), script);
        webkit_user_script_unref(script);
    }

    m_signals.push_back(std::make_unique<SignalConnection>(
        m_view, "decide-policy", G_CALLBACK(&DesktopApp::on_decide_policy), this));
    m_signals.push_back(std::make_unique<SignalConnection>(
        m_view, "close", G_CALLBACK(&DesktopApp::on_view_close), this));
    m_signals.push_back(std::make_unique<SignalConnection>(
        m_window, "delete-event", G_CALLBACK(&DesktopApp::on_close_request), this));

    gtk_widget_show_all(m_window);
    // The setup hook: Skiff starts beside the window, which never waits for it.
    m_supervisor->start_in_background();
    // Loading starts last, after the scheme, the bridge script and the policy handler are all in
    // place.
    webkit_web_view_load_uri(m_view, start_page().c_str());
}

gboolean DesktopApp::on_close_request(GtkWidget* /*window*/, GdkEvent* /*event*/, gpointer self) {
    // Fires for a close from the window manager and for gtk_window_close in on_view_close, so the
    // supervisor stops on every path that closes the window.
    static_cast<DesktopApp*>(self)->m_supervisor->stop();
    return FALSE; // the close goes ahead
}

void DesktopApp::on_view_close(WebKitWebView* /*view*/, gpointer self) {
    // window.close() or an automation session's close: the same close request.
    gtk_window_close(GTK_WINDOW(static_cast<DesktopApp*>(self)->m_window));
}

gboolean DesktopApp::on_decide_policy(WebKitWebView* /*view*/, WebKitPolicyDecision* decision,
                                      WebKitPolicyDecisionType type, gpointer /*self*/) {
    // Other decisions, such as responses, return FALSE and get WebKit's default handling.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        return FALSE;
    }
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* raw_uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string uri = raw_uri != nullptr ? raw_uri : "";
    // New-window requests are never allowed, even for the app's own origin; they fall through to
    // be ignored.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && may_stay_in_window(uri)) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    // Nothing leaves the shell's origin inside the window; web links go to
    // the system's browser instead.
    webkit_policy_decision_ignore(decision);
    // Only http and https links reach the system opener, and only if is_openable_url accepts them,
    // so a mailto: link is just dropped. A failed open is ignored.
    const bool web_link = uri.starts_with("http://") || uri.starts_with("https://");
    if (web_link && is_openable_url(uri)) {
        (void)open_in_system(uri);
    }
    return TRUE;
}

void DesktopApp::on_automation_started(WebKitWebContext* /*context*/,
                                       WebKitAutomationSession* session, gpointer self) {
    // Names the session after the product, and the local reference is released once it has been
    // handed to the session.
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, std::string(build::product_name).c_str());
    webkit_application_info_set_version(info, 0, 1, 7);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    // The session lives as long as the context; the connection is left to it.
    g_signal_connect(session, "create-web-view", G_CALLBACK(&DesktopApp::on_automation_create_view),
                     self);
}

WebKitWebView* DesktopApp::on_automation_create_view(WebKitAutomationSession* /*session*/,
                                                     gpointer self) {
    // An automation session's request for a new view gets the existing one, so tests drive the
    // single window.
    return static_cast<DesktopApp*>(self)->m_view;
}

void DesktopApp::on_first_paint(WebKitUserContentManager* /*manager*/, JSCValue* /*value*/,
                                gpointer /*self*/) {
    // Logs wall-clock microseconds since the Unix epoch, so the mark can be compared with other
    // timestamps.
    const gint64 now = g_get_real_time();
    g_printerr("[tidewell] first paint %" G_GINT64_FORMAT "\n", now);
}

} // namespace tidewell::shell::gtk
