#pragma once

#include "http_types.hpp"
#include "result.hpp"

#include <atomic>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tidewell::server {

struct HttpServerOptions {
    std::string host = "127.0.0.1";
    std::uint16_t port = 0;
    unsigned threads = 1;
    std::chrono::seconds read_timeout{30};
    std::chrono::seconds write_timeout{60};
    std::chrono::seconds shutdown_grace{10};
    std::size_t header_limit = std::size_t{16} * 1024;
};

// HTTP/1.1 with keep-alive on an io_context run by a small pool of threads. Each
// connection is one coroutine on its own strand, reading each request with a fresh
// parser and a freshly armed timeout. SIGINT and SIGTERM stop accepting, let the
// requests in flight finish, close idle connections and return from run().
class HttpServer {
public:
    using RequestHandler = std::function<boost::asio::awaitable<Reply>(RequestContext&)>;
    using BodyLimit = std::function<std::size_t(std::string_view path)>;

    HttpServer(HttpServerOptions options, RequestHandler handler, BodyLimit body_limit);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;
    HttpServer(HttpServer&&) = delete;
    HttpServer& operator=(HttpServer&&) = delete;

    // Binds and listens; the port actually taken (useful with port 0).
    Result<std::uint16_t> listen();
    // Serves until shut down by a signal or stop().
    void run();
    // Starts the graceful shutdown; safe from any thread.
    void stop();

private:
    struct Connection;

    boost::asio::awaitable<void> accept_loop();
    boost::asio::awaitable<void> serve(std::shared_ptr<Connection> connection);
    void begin_shutdown();
    void connection_ended();

    HttpServerOptions m_options;
    RequestHandler m_handler;
    BodyLimit m_body_limit;

    boost::asio::io_context m_ioc;
    boost::asio::strand<boost::asio::io_context::executor_type> m_control;
    boost::asio::ip::tcp::acceptor m_acceptor;
    boost::asio::signal_set m_signals;
    boost::asio::steady_timer m_grace_timer;

    std::atomic<bool> m_stopping{false};
    std::mutex m_connections_mutex;
    std::unordered_map<std::uint64_t, std::weak_ptr<Connection>> m_connections;
    std::uint64_t m_next_id = 0;
};

} // namespace tidewell::server
