#pragma once

#include <string_view>

namespace tidewell::server::log {

// One line per event on standard error, with a UTC timestamp and a level.
// Callers must never pass a token, a password or a request body.
void info(std::string_view message);
void warn(std::string_view message);
void error(std::string_view message);

// Tests silence the log of in-process servers.
void set_quiet(bool quiet);

} // namespace tidewell::server::log
