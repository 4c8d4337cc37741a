#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tidewell::server::testing {

// A temporary folder removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    TempDir(TempDir&&) = delete;
    TempDir& operator=(TempDir&&) = delete;
    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

void write_file(const std::filesystem::path& path, const std::string& content);

// The real tidewell-server binary on 127.0.0.1, port 0, reading its port from the
// "listening on" line. Stopped with SIGTERM when the object goes.
class ServerProcess {
public:
    ServerProcess(const std::filesystem::path& data_dir,
                  const std::vector<std::string>& extra_args);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    ServerProcess(ServerProcess&&) = delete;
    ServerProcess& operator=(ServerProcess&&) = delete;

    [[nodiscard]] std::uint16_t port() const { return m_port; }
    [[nodiscard]] const std::string& ready_line() const { return m_ready_line; }

    // SIGKILL, as a crash would: no chance to flush or close anything.
    void kill_hard();
    // SIGTERM and wait; the exit status.
    int terminate();

private:
    pid_t m_pid = -1;
    std::uint16_t m_port = 0;
    std::string m_ready_line;
};

} // namespace tidewell::server::testing
