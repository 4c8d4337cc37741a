#pragma once

#include "auth.hpp"
#include "config.hpp"
#include "cors.hpp"
#include "downloads.hpp"
#include "http_types.hpp"
#include "password_hasher.hpp"
#include "router.hpp"
#include "state_api.hpp"
#include "static_files.hpp"
#include "storage/storage.hpp"

#include <boost/asio/awaitable.hpp>
#include <memory>

namespace tidewell::server {

// The Service's request handling: the API routes behind the router, the error contract
// and CORS for /api/, downloads, and the web app for every other GET.
class Service {
public:
    Service(const Config& config, std::unique_ptr<Storage> storage);
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;
    Service(Service&&) = delete;
    Service& operator=(Service&&) = delete;

    boost::asio::awaitable<Reply> handle(RequestContext& context);
    [[nodiscard]] std::size_t body_limit_for(std::string_view path) const;

    // Finishes queued writes and closes the store; call after the server has stopped.
    void close();

private:
    boost::asio::awaitable<Response> handle_api(RequestContext& context);

    Config m_config;
    std::unique_ptr<Storage> m_storage;
    PasswordHasher m_hasher;
    Auth m_auth;
    StateApi m_state;
    Router m_router;
    Cors m_cors;
    StaticFiles m_static;
    Downloads m_downloads;
};

} // namespace tidewell::server
