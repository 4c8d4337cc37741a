/*
 * Routes each HTTP request by its path. Anything under /api goes through the router and gets the
 * JSON error contract, no-store caching and CORS headers. Paths under /downloads/ go to the
 * downloads folder. Every other GET or HEAD is answered from the in-memory web app. The
 * constructor wires storage, the password hasher, auth and the state API together and registers
 * their routes, and close stops the hasher before closing the store.
 */
#include "service.hpp"

#include "api_error.hpp"
#include "logging.hpp"

#include <thread>

namespace tidewell::server {

namespace asio = boost::asio;

namespace {

// Matches "/api" and "/api/x" but not "/apix", so a static file with such a name is still served.
bool is_api_path(std::string_view path) {
    return path == "/api" || path.starts_with("/api/");
}

unsigned cores() {
    // hardware_concurrency may report 0 when the count is unknown, so the hasher always gets at
    // least one worker.
    return std::max(1U, std::thread::hardware_concurrency());
}

} // namespace

// Members are built in declaration order, so m_storage and m_hasher exist before Auth and StateApi
// take references to them. Routes are registered in the body, once every member is ready.
Service::Service(const Config& config, std::unique_ptr<Storage> storage)
    : m_config(config), m_storage(std::move(storage)), m_hasher(cores()),
      m_auth(*m_storage, m_hasher,
             AuthSettings{config.session_ttl, config.attempts_per_address,
                          config.failures_per_account, config.attempt_window}),
      m_state(*m_storage, m_auth), m_cors(config.allowed_origin),
      m_static(StaticFiles::load(config.web_root)), m_downloads(config.downloads_dir) {
    m_auth.add_routes(m_router);
    m_state.add_routes(m_router);
}

Service::~Service() {
    close();
}

void Service::close() {
    m_hasher.stop();
    m_storage->close();
}

std::size_t Service::body_limit_for(std::string_view path) const {
    // Only the exact path /api/state gets the state limit; every other path, /api/state/x
    // included, gets the general API limit.
    return path == "/api/state" ? m_config.state_body_limit : m_config.api_body_limit;
}

asio::awaitable<Reply> Service::handle(RequestContext& context) {
    const auto& request = context.request;
    if (is_api_path(context.path)) {
        // Preflights are answered by CORS alone, before routing, so they need no route of their
        // own.
        if (request.method() == http::verb::options) {
            co_return m_cors.preflight(request);
        }
        auto response = co_await handle_api(context);
        response.set(http::field::cache_control, "no-store");
        response.set("X-Content-Type-Options", "nosniff");
        m_cors.decorate(response.base(), request);
        co_return response;
    }
    if (request.method() != http::verb::get && request.method() != http::verb::head) {
        auto response = make_response(http::status::method_not_allowed, "text/plain; charset=utf-8",
                                      "Method not allowed\n");
        response.set(http::field::allow, "GET, HEAD");
        co_return response;
    }
    if (context.path.starts_with("/downloads/")) {
        co_return m_downloads.serve(request, context.path);
    }
    // The raw request target goes to the static lookup, not context.path, and resolve
    // percent-decodes it itself.
    co_return m_static.serve(request, request.target());
}

asio::awaitable<Response> Service::handle_api(RequestContext& context) {
    // Every failure of a handler becomes {"error": ...} here, and only here.
    try {
        const auto match = m_router.match(context.request.method(), context);
        if (const auto* found = std::get_if<Router::Found>(&match)) {
            co_return co_await (*found->handler)(context);
        }
        if (const auto* wrong = std::get_if<Router::MethodNotAllowed>(&match)) {
            auto response = error_response(
                ApiError(http::status::method_not_allowed, "This method is not allowed here."));
            response.set(http::field::allow, wrong->allow);
            co_return response;
        }
        co_return error_response(ApiError(http::status::not_found, "Unknown API path."));
    } catch (const ApiError& error) {
        // An ApiError carries its own status and text. Any other std::exception is logged, and the
        // client sees only the generic 500 text.
        co_return error_response(error);
    } catch (const std::exception& error) {
        log::error(std::string("request failed: ") + error.what());
        co_return error_response(ApiError(http::status::internal_server_error, kInternalErrorText));
    }
}

} // namespace tidewell::server
