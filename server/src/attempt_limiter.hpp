#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace tidewell::server {

// Counts attempts per key in fixed windows; once a key has used its allowance it is
// refused until its window ends. Thread-safe.
class AttemptLimiter {
public:
    using Clock = std::chrono::steady_clock;

    AttemptLimiter(unsigned allowance, std::chrono::seconds window);

    // How long the key must wait, or nothing when it may try now.
    std::optional<std::chrono::seconds> blocked_for(const std::string& key,
                                                    Clock::time_point now = Clock::now());
    void record(const std::string& key, Clock::time_point now = Clock::now());
    void clear(const std::string& key);

private:
    struct Window {
        Clock::time_point start;
        unsigned count = 0;
    };
    void prune(Clock::time_point now);

    unsigned m_allowance;
    std::chrono::seconds m_window;
    std::mutex m_mutex;
    std::unordered_map<std::string, Window> m_windows;
};

} // namespace tidewell::server
