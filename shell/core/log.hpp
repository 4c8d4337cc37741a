#pragma once
// The shell's log: one line per event on standard error.
#include <functional>
#include <string_view>

namespace tidewell::shell {

// Receives whole lines without their line end; must be safe to call from any thread.
using LogSink = std::function<void(std::string_view line)>;

[[nodiscard]] LogSink stderr_log();

} // namespace tidewell::shell
