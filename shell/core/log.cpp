#include "core/log.hpp"

#include <cstdio>
#include <mutex>
#include <string>

namespace tidewell::shell {

LogSink stderr_log() {
    return [](std::string_view line) {
        static std::mutex write_mutex;
        std::string out(line);
        out += '\n';
        const std::scoped_lock lock(write_mutex);
        // Nothing sensible is left to do when standard error itself fails.
        (void)std::fwrite(out.data(), 1, out.size(), stderr);
        (void)std::fflush(stderr);
    };
}

} // namespace tidewell::shell
