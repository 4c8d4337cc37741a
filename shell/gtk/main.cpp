// tidewell-desktop: one window on the embedded front end, with Skiff supervised.
//
// Switches (taken out of argv before GTK sees it):
//   --automation         let WebKitWebDriver drive the window (end-to-end tests)
//   --data-dir=PATH      keep the web view's storage under PATH
//   --skiff-port=N       run Skiff on N instead of 3847 (tests and benchmarks)
//   --skiff-readiness-probes=N  wait up to N probes instead of 20 (busy test machines)
//   --report-first-paint log "[tidewell] first paint <µs>" after two frames
//   --compositing=always|never|on-demand  WebKit's hardware acceleration policy
#include "build_settings.hpp"
#include "core/skiff_supervisor.hpp"
#include "core/text.hpp"
#include "core/workspace.hpp"
#include "gtk/desktop_app.hpp"

#include <charconv>
#include <filesystem>
#include <gtk/gtk.h>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;
namespace tw = tidewell::shell;

namespace {

struct Switches {
    tw::gtk::DesktopOptions desktop;
    std::uint16_t skiff_port = tw::skiff_default_port;
    int readiness_probes = 20;
};

// Removes the shell's own switches from argv; everything else stays for GTK.
Switches take_switches(std::vector<char*>& args) {
    Switches switches;
    std::vector<char*> rest;
    for (char* raw : args) {
        const std::string_view arg = raw;
        if (arg == "--automation") {
            switches.desktop.automation = true;
        } else if (arg.starts_with("--data-dir=")) {
            switches.desktop.data_dir = fs::absolute(fs::path(arg.substr(11)));
        } else if (arg.starts_with("--skiff-port=")) {
            const auto value = arg.substr(13);
            std::from_chars(value.data(), value.data() + value.size(), switches.skiff_port);
        } else if (arg.starts_with("--skiff-readiness-probes=")) {
            const auto value = arg.substr(25);
            std::from_chars(value.data(), value.data() + value.size(), switches.readiness_probes);
        } else if (arg == "--report-first-paint") {
            switches.desktop.report_first_paint = true;
        } else if (arg == "--compositing=always") {
            switches.desktop.compositing = WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS;
        } else if (arg == "--compositing=never") {
            switches.desktop.compositing = WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER;
        } else if (arg == "--compositing=on-demand") {
            switches.desktop.compositing = WEBKIT_HARDWARE_ACCELERATION_POLICY_ON_DEMAND;
        } else {
            rest.push_back(raw);
        }
    }
    args = std::move(rest);
    return switches;
}

// The resources folder: next to the executable, then the repository's
// resources/ in development builds; none when neither exists.
std::optional<fs::path> find_resources_dir() {
    std::error_code ec;
    const fs::path executable = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path beside = executable.parent_path() / "resources";
        if (fs::is_directory(beside, ec)) {
            return beside;
        }
    }
    if (!std::string_view(tw::build::development_resources).empty() &&
        fs::is_directory(fs::path(tw::build::development_resources), ec)) {
        return fs::path(tw::build::development_resources);
    }
    return std::nullopt;
}

int fail(std::string_view error) {
    std::cerr << "error while running Tidewell desktop: " << error << '\n';
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    Switches switches = take_switches(args);
    switches.desktop.workspace_root =
        fs::absolute(tw::workspace_root_from_env(&tw::read_process_env));

    int gtk_argc = static_cast<int>(args.size());
    args.push_back(nullptr);
    char** gtk_argv = args.data();
    g_set_prgname("tidewell-desktop");
    if (gtk_init_check(&gtk_argc, &gtk_argv) == FALSE) {
        const char* display = g_getenv("DISPLAY");
        return fail(std::string("cannot open display: ") + (display != nullptr ? display : ""));
    }

    tw::SkiffSettings settings;
    settings.workspace_root = switches.desktop.workspace_root;
    settings.resources_dir = find_resources_dir();
    settings.bundled_runtime = fs::path(tw::build::bundled_runtime);
    if (auto path = tw::read_process_env("PATH"); path && tw::text::is_valid_utf8(*path)) {
        settings.path_env = std::move(path);
    }
    settings.port = switches.skiff_port;
    settings.readiness_probes = switches.readiness_probes;
    settings.log = tw::stderr_log();
    auto supervisor = std::make_shared<tw::SkiffSupervisor>(std::move(settings));

    tw::gtk::DesktopApp app(std::move(switches.desktop), supervisor);
    auto status = app.run(gtk_argc, gtk_argv);
    if (!status) {
        return fail(status.error());
    }
    return status.value();
}
