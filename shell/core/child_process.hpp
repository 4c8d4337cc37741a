#pragma once
// A child process with piped standard output and standard error.
#include "core/result.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace tidewell::shell {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd();

    [[nodiscard]] int get() const { return m_fd; }
    [[nodiscard]] bool valid() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

class ChildProcess {
public:
    struct Spawned;

    // Starts `program` with `args`; stdin, environment and working folder are ours.
    [[nodiscard]] static Result<Spawned> spawn(const std::filesystem::path& program,
                                               const std::vector<std::string>& args);

    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&&) = delete;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // Releases the child without stopping it; it is reaped in the background.
    ~ChildProcess();

    enum class State { Running, Exited, Unknown };
    // Asks without blocking whether the child has ended.
    [[nodiscard]] State poll();
    // SIGKILL unless its exit is already known, then waits for it.
    void kill_and_wait();
    [[nodiscard]] pid_t pid() const { return m_pid; }

private:
    explicit ChildProcess(pid_t pid) : m_pid(pid) {}
    pid_t m_pid = -1;
    bool m_reaped = false;
};

struct ChildProcess::Spawned {
    ChildProcess process;
    UniqueFd stdout_pipe;
    UniqueFd stderr_pipe;
};

} // namespace tidewell::shell
