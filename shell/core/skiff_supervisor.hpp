#pragma once
// Runs Skiff, the local workspace tool server, as a child process: finds the
// runtime and the script, starts it on its loopback port, waits until it
// answers its health check, relays its output to the log and answers the
// page's two commands.
#include "core/child_process.hpp"
#include "core/log.hpp"
#include "core/result.hpp"

#include <boost/json/value.hpp>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tidewell::shell {

inline constexpr std::uint16_t skiff_default_port = 3847;

struct SkiffStatus {
    std::string workspace_root;
    std::optional<std::uint16_t> http_port;
    bool running = false;
    std::optional<std::string> last_error;

    [[nodiscard]] boost::json::value to_json() const;
};

struct SkiffSettings {
    std::filesystem::path workspace_root;
    std::optional<std::filesystem::path> resources_dir;      // none when it cannot be resolved
    std::filesystem::path bundled_runtime = "binaries/node"; // relative to resources_dir
    std::vector<std::filesystem::path> fixed_runtimes = {"/opt/homebrew/bin/node",
                                                         "/usr/local/bin/node", "/usr/bin/node"};
    std::optional<std::string> path_env; // the PATH variable, when set and valid text
    std::uint16_t port = skiff_default_port;
    std::chrono::milliseconds connect_limit{200};
    std::chrono::milliseconds send_read_limit{2000};
    std::chrono::milliseconds readiness_pause{250};
    int readiness_probes = 20;
    LogSink log;
};

enum class ProbeResult { Healthy, ConnectFailed, WriteFailed, ReadFailed, Unhealthy };

// One health check of 127.0.0.1:port: a single read of at most 512 bytes that
// holds both "200" and "ok" counts as healthy.
[[nodiscard]] ProbeResult probe_skiff(std::uint16_t port, std::chrono::milliseconds connect_limit,
                                      std::chrono::milliseconds send_read_limit);

// The runtime to start Skiff with: the bundled one, the fixed paths, then PATH.
[[nodiscard]] std::optional<std::filesystem::path> find_runtime(const SkiffSettings& settings);
[[nodiscard]] std::optional<std::filesystem::path>
find_skiff_script(const std::optional<std::filesystem::path>& resources_dir);

class SkiffSupervisor : public std::enable_shared_from_this<SkiffSupervisor> {
public:
    explicit SkiffSupervisor(SkiffSettings settings);
    SkiffSupervisor(const SkiffSupervisor&) = delete;
    SkiffSupervisor& operator=(const SkiffSupervisor&) = delete;
    ~SkiffSupervisor() = default;

    // The launch start: runs start() on a detached thread and returns at once.
    void start_in_background();
    // The whole start procedure; one at a time. Returns the port or the error text.
    Result<std::uint16_t> start();
    // Takes the child out of the state, kills it and waits for it.
    void stop();
    // Stops our child, then starts again on the caller's thread.
    SkiffStatus restart();
    [[nodiscard]] SkiffStatus status();

private:
    Result<std::uint16_t> start_locked();
    void set_port(std::optional<std::uint16_t> port);
    void set_last_error(std::optional<std::string> error);
    void log(const std::string& line) const;

    const SkiffSettings m_settings;
    std::mutex m_start_mutex; // serialises whole start procedures

    std::mutex m_child_mutex;
    std::optional<ChildProcess> m_child;
    std::mutex m_port_mutex;
    std::optional<std::uint16_t> m_port;
    std::mutex m_error_mutex;
    std::optional<std::string> m_last_error;
};

} // namespace tidewell::shell
