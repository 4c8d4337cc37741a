/*
 * Writes log lines to standard error as a "%Y-%m-%dT%H:%M:%S.mmmZ" timestamp, the level and the
 * message. Each line goes out in one fwrite under a process-wide mutex, so lines from different
 * threads never interleave. set_quiet turns all output off.
 */
#include "logging.hpp"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

namespace tidewell::server::log {
namespace {

std::atomic<bool> g_quiet{false}; // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

// Function-local static, so the mutex exists on first use whatever the static initialisation
// order.
std::mutex& output_mutex() {
    static std::mutex mutex;
    return mutex;
}

std::string timestamp() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto seconds = system_clock::to_time_t(now);
    // Milliseconds come from the same instant as the seconds, giving the ".mmm" field.
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm parts{};
    // gmtime_r gives UTC, hence the trailing Z, and is safe across threads.
    gmtime_r(&seconds, &parts);
    char text[32];
    const auto length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
    char full[48];
    static_cast<void>(std::snprintf(full, sizeof full, "%.*s.%03dZ", static_cast<int>(length), text,
                                    static_cast<int>(millis)));
    return full;
}

void write(std::string_view level, std::string_view message) {
    if (g_quiet.load(std::memory_order_relaxed)) {
        return;
    }
    std::string line = timestamp();
    line += ' ';
    line += level;
    line += ' ';
    line += message;
    line += '\n';
    // The line is built in full before locking, so the lock covers only the write.
    const std::lock_guard lock(output_mutex());
    static_cast<void>(std::fwrite(line.data(), 1, line.size(), stderr));
}

} // namespace

void info(std::string_view message) {
    write("info", message);
}
void warn(std::string_view message) {
    write("warn", message);
}
void error(std::string_view message) {
    write("error", message);
}
void set_quiet(bool quiet) {
    g_quiet.store(quiet, std::memory_order_relaxed);
}

} // namespace tidewell::server::log
