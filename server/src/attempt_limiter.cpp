/*
 * Keeps one fixed window per key in a map guarded by one mutex. blocked_for only reads a window,
 * dropping it if it has expired. record starts or extends a window, and clear forgets a key.
 * Expired windows are otherwise swept only when record sees more than kPruneThreshold keys.
 */
#include "attempt_limiter.hpp"

namespace tidewell::server {
namespace {
// Past this many keys, expired windows are swept so the map cannot grow without bound.
constexpr std::size_t kPruneThreshold = 10000;
} // namespace

AttemptLimiter::AttemptLimiter(unsigned allowance, std::chrono::seconds window)
    : m_allowance(allowance), m_window(window) {}

std::optional<std::chrono::seconds> AttemptLimiter::blocked_for(const std::string& key,
                                                                Clock::time_point now) {
    const std::lock_guard lock(m_mutex);
    const auto found = m_windows.find(key);
    if (found == m_windows.end()) {
        return std::nullopt;
    }
    const auto ends = found->second.start + m_window;
    // An expired window is erased here, so the next record starts a fresh one from a count of
    // zero.
    if (now >= ends) {
        m_windows.erase(found);
        return std::nullopt;
    }
    if (found->second.count < m_allowance) {
        return std::nullopt;
    }
    // Rounded up, so a client that waits this long is let in.
    const auto left = std::chrono::ceil<std::chrono::seconds>(ends - now);
    // Example: a 900 s window started 899.2 s ago leaves 0.8 s, which rounds up to 1 s. The floor
    // of 1 s means a blocked key is never told to wait 0.
    return std::max(left, std::chrono::seconds(1));
}

void AttemptLimiter::record(const std::string& key, Clock::time_point now) {
    const std::lock_guard lock(m_mutex);
    if (m_windows.size() > kPruneThreshold) {
        // Runs with m_mutex already held, so prune must not lock it again.
        prune(now);
    }
    auto& window = m_windows[key];
    // A freshly inserted entry has count 0, so this branch also stamps its start time.
    if (window.count == 0 || now >= window.start + m_window) {
        window = {now, 0};
    }
    ++window.count;
}

void AttemptLimiter::clear(const std::string& key) {
    const std::lock_guard lock(m_mutex);
    m_windows.erase(key);
}

void AttemptLimiter::prune(Clock::time_point now) {
    std::erase_if(m_windows,
                  [&](const auto& entry) { return now >= entry.second.start + m_window; });
}

} // namespace tidewell::server
