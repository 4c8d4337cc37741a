#pragma once

#include <boost/json.hpp>

namespace tidewell::server {
namespace json = boost::json;
} // namespace tidewell::server
