/*
 * Runs the server binary as a child process on a loopback port picked by the OS and learns that
 * port from the first line the server prints. It stops the child with SIGTERM or SIGKILL. TempDir
 * makes a unique directory and removes it on destruction. Once kill_hard or terminate has reaped
 * the child, the pid is set to -1, so the destructor's terminate does nothing and each child is
 * waited on only once.
 */
#include "server_process.hpp"

#include <array>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace tidewell::server::testing {

TempDir::TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tidewell-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the created path.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    m_path = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing if removal fails.
    std::filesystem::remove_all(m_path, ec);
}

void write_file(const std::filesystem::path& path, const std::string& content) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << content;
}

ServerProcess::ServerProcess(const std::filesystem::path& data_dir,
                             const std::vector<std::string>& extra_args) {
    std::vector<std::string> args{TIDEWELL_SERVER_BINARY, "--listen", "127.0.0.1:0", "--data-dir",
                                  data_dir.string()};
    args.insert(args.end(), extra_args.begin(), extra_args.end());

    std::array<int, 2> out{};
    // O_CLOEXEC keeps both pipe ends from leaking into the exec'd server; only the dup2 copy on
    // stdout, which does not carry the flag, survives.
    if (pipe2(out.data(), O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    m_pid = fork();
    if (m_pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (m_pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        // stderr is sent to /dev/null unless TIDEWELL_TEST_SERVER_LOG is set, in which case the
        // server writes to the test's own stderr.
        if (std::getenv("TIDEWELL_TEST_SERVER_LOG") == nullptr) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDERR_FILENO);
        }
        std::vector<char*> argv;
        argv.reserve(args.size() + 1);
        for (auto& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // This is reached only if execv fails; _exit skips the parent's copied state, and the 127
        // status leaves no ready line.
        _exit(127);
    }
    // The parent closes its copy of the write end so that read sees end-of-file if the child exits
    // without printing.
    close(out[1]);

    // Read the first line, waiting at most 20 s (start-up compresses the web root).
    std::string line;
    char c = 0;
    pollfd fd{out[0], POLLIN, 0};
    while (line.find('\n') == std::string::npos) {
        // It reads one byte at a time so nothing past the newline is taken. Each byte may wait 20
        // s, and a timeout or end-of-file ends the loop with a partial line.
        if (poll(&fd, 1, 20000) <= 0 || read(out[0], &c, 1) != 1) {
            break;
        }
        line += c;
    }
    close(out[0]);
    const std::string prefix = "listening on http://127.0.0.1:";
    if (!line.starts_with(prefix)) {
        kill_hard();
        throw std::runtime_error("server did not start: '" + line + "'");
    }
    // The trailing newline is dropped.
    m_ready_line = line.substr(0, line.size() - 1);
    // stoi reads the digits after the prefix and stops at the newline.
    m_port = static_cast<std::uint16_t>(std::stoi(line.substr(prefix.size())));
}

ServerProcess::~ServerProcess() {
    if (m_pid > 0) {
        terminate();
    }
}

void ServerProcess::kill_hard() {
    if (m_pid <= 0) {
        return;
    }
    ::kill(m_pid, SIGKILL);
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
}

int ServerProcess::terminate() {
    if (m_pid <= 0) {
        return -1;
    }
    ::kill(m_pid, SIGTERM);
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
    // It returns the exit code on a normal exit, or 128 plus the signal number if a signal ended
    // the process.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace tidewell::server::testing
