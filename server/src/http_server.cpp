/*
 * Runs an HTTP/1.1 server over Boost.Beast. listen() binds the acceptor, then run() drives the
 * io_context from the calling thread plus threads−1 pool threads, with the accept loop on a
 * control strand. Each accepted socket gets its own strand and a serve() coroutine that loops:
 * read the header, pick the body limit by path, read the body, await the handler and write the
 * Reply. Connections sit in a mutex-guarded map of weak pointers, so begin_shutdown can reach the
 * live ones and connection_ended can see when the last has gone.
 */
#include "http_server.hpp"

#include "api_error.hpp"
#include "logging.hpp"

#include <array>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <csignal>
#include <thread>
#include <vector>

namespace tidewell::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;

namespace {

// Makes each co_await yield an (error_code, result) tuple instead of throwing, so failures are
// handled as values below.
constexpr auto use_tuple = asio::as_tuple(asio::use_awaitable);
// Caps at 8 MiB what a refused client's leftover input may be read and dropped.
constexpr std::size_t kMaxDrain = std::size_t{8} * 1024 * 1024;

// The HTTP parser's category is taken once from a known http::error value and compared by
// identity, which tells malformed requests apart from socket errors and timeouts.
bool is_parse_error(const beast::error_code& ec) {
    static const auto& http_category = beast::error_code(http::error::bad_target).category();
    return ec.category() == http_category;
}

// A null pointer means the coroutine finished normally, so nothing is logged.
void log_exception(std::string_view where, const std::exception_ptr& failure) {
    if (!failure) {
        return;
    }
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        log::error(std::string(where) + ": " + error.what());
    }
}

// Time is in milliseconds to two decimals, truncated: 12345 µs gives 12 and fraction 345, whose
// hundreds and tens digits make "12.34ms".
std::string describe(const RequestContext& context, unsigned status, std::uint64_t bytes,
                     std::chrono::steady_clock::duration elapsed) {
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
    std::string line = context.client_address;
    line += " \"";
    line += context.request.method_string();
    line += ' ';
    line += context.path;
    line += "\" ";
    line += std::to_string(status);
    line += ' ';
    line += std::to_string(bytes);
    line += ' ';
    line += std::to_string(micros / 1000);
    line += '.';
    const auto fraction = micros % 1000;
    line += static_cast<char>('0' + fraction / 100);
    line += static_cast<char>('0' + fraction / 10 % 10);
    line += "ms";
    return line;
}

} // namespace

// Owned by its serve coroutine through shared_ptr; the server's map holds only weak pointers.
struct HttpServer::Connection {
    explicit Connection(tcp::socket socket) : stream(std::move(socket)) {}
    beast::tcp_stream stream;
    bool idle = true; // waiting for a request; touched only on the connection's strand
};

// The concurrency hint is at least 1 even for threads 0. The acceptor, signals and timer share the
// control strand, so begin_shutdown touches them without locks.
HttpServer::HttpServer(HttpServerOptions options, RequestHandler handler, BodyLimit body_limit)
    : m_options(std::move(options)), m_handler(std::move(handler)),
      m_body_limit(std::move(body_limit)), m_ioc(static_cast<int>(std::max(1U, m_options.threads))),
      m_control(asio::make_strand(m_ioc)), m_acceptor(m_control), m_signals(m_control),
      m_grace_timer(m_control) {}

HttpServer::~HttpServer() = default;

// One error code is carried through open, reuse_address, bind and listen, each step running only
// if the previous succeeded. The port is read back from the socket, so port 0 yields the one the
// system chose.
Result<std::uint16_t> HttpServer::listen() {
    beast::error_code ec;
    const auto address = asio::ip::make_address(m_options.host, ec);
    if (ec) {
        return Error{ErrorKind::invalid,
                     "cannot listen on " + m_options.host + ": " + ec.message()};
    }
    const tcp::endpoint endpoint{address, m_options.port};
    m_acceptor.open(endpoint.protocol(), ec);
    if (!ec) {
        m_acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    }
    if (!ec) {
        m_acceptor.bind(endpoint, ec);
    }
    if (!ec) {
        m_acceptor.listen(asio::socket_base::max_listen_connections, ec);
    }
    if (ec) {
        return Error{ErrorKind::unavailable, "cannot listen on " + m_options.host + ":" +
                                                 std::to_string(m_options.port) + ": " +
                                                 ec.message()};
    }
    return m_acceptor.local_endpoint().port();
}

void HttpServer::run() {
    m_signals.add(SIGINT);
    m_signals.add(SIGTERM);
    // An error here means begin_shutdown cancelled the wait.
    m_signals.async_wait([this](const beast::error_code& ec, int signal) {
        if (ec) {
            return;
        }
        log::info("signal " + std::to_string(signal) + ": shutting down");
        begin_shutdown();
    });
    asio::co_spawn(m_control, accept_loop(),
                   [](const std::exception_ptr& failure) { log_exception("accept", failure); });

    const auto threads = std::max(1U, m_options.threads);
    std::vector<std::jthread> pool;
    // The calling thread is one of the workers, so the loop starts at 1.
    for (unsigned i = 1; i < threads; ++i) {
        pool.emplace_back([this] { m_ioc.run(); });
    }
    m_ioc.run();
    // Destroying the jthreads joins them, so "stopped" follows every worker's return.
    pool.clear(); // joins
    log::info("stopped");
}

void HttpServer::stop() {
    // Posted so that begin_shutdown always runs on the control strand, serialised with the signal
    // handler.
    asio::post(m_control, [this] { begin_shutdown(); });
}

void HttpServer::begin_shutdown() {
    // Runs on the control strand, which owns the acceptor, the signals and the timer.
    if (m_stopping.exchange(true)) {
        return;
    }
    beast::error_code ec;
    // Closing the acceptor ends accept_loop and cancelling the signals drops their wait, so
    // neither keeps run() going.
    m_acceptor.close(ec);
    m_signals.cancel(ec);

    // References are collected under the lock and used after it, so no dispatch runs with the
    // mutex held; expired entries are skipped.
    std::vector<std::shared_ptr<Connection>> live;
    {
        const std::lock_guard lock(m_connections_mutex);
        for (auto& [id, weak] : m_connections) {
            if (auto connection = weak.lock()) {
                live.push_back(std::move(connection));
            }
        }
    }
    // No connection and no timer means no work is left, so run() returns.
    if (live.empty()) {
        return;
    }
    // Idle keep-alive connections are closed now; busy ones close after their answer.
    for (auto& connection : live) {
        // idle and the stream belong to the connection's strand. Cancelling an idle stream fails
        // its header read and ends its loop. Busy ones see m_stopping and answer with keep-alive
        // off.
        asio::dispatch(connection->stream.get_executor(), [connection] {
            if (connection->idle) {
                connection->stream.cancel();
            }
        });
    }
    m_grace_timer.expires_after(m_options.shutdown_grace);
    // Cancellation by connection_ended arrives as an error, which skips the hard stop.
    m_grace_timer.async_wait([this](const beast::error_code& wait_ec) {
        if (!wait_ec) {
            log::warn("requests still running after the grace period; stopping anyway");
            m_ioc.stop();
        }
    });
}

void HttpServer::connection_ended() {
    if (!m_stopping.load()) {
        return;
    }
    // On the control strand, which owns the timer; once the map is empty, cancelling it removes
    // the last work.
    asio::post(m_control, [this] {
        const std::lock_guard lock(m_connections_mutex);
        if (m_connections.empty()) {
            m_grace_timer.cancel();
        }
    });
}

asio::awaitable<void> HttpServer::accept_loop() {
    for (;;) {
        // Each socket gets a fresh strand, so its coroutine is serialised without blocking the
        // others.
        auto [ec, socket] = co_await m_acceptor.async_accept(asio::make_strand(m_ioc), use_tuple);
        if (ec) {
            if (m_stopping.load() || ec == asio::error::operation_aborted) {
                co_return;
            }
            // Out of descriptors and the like: keep serving the connections we have.
            log::warn("accept failed: " + ec.message());
            continue;
        }
        // Nagle is turned off so that small answers go out at once; failure is ignored.
        socket.set_option(tcp::no_delay(true), ec);
        auto connection = std::make_shared<Connection>(std::move(socket));
        std::uint64_t id = 0;
        {
            const std::lock_guard lock(m_connections_mutex);
            id = m_next_id++;
            m_connections.emplace(id, connection);
        }
        auto executor = connection->stream.get_executor();
        // The handler runs whether serve returned or threw. It erases the entry before
        // connection_ended so the empty-map check sees this connection gone.
        asio::co_spawn(executor, serve(std::move(connection)),
                       [this, id](const std::exception_ptr& failure) {
                           log_exception("connection", failure);
                           {
                               const std::lock_guard lock(m_connections_mutex);
                               m_connections.erase(id);
                           }
                           connection_ended();
                       });
    }
}

asio::awaitable<void> HttpServer::serve(std::shared_ptr<Connection> connection) {
    auto& stream = connection->stream;
    // Lives across requests, so bytes read past one request feed the next parser.
    beast::flat_buffer buffer;
    std::string client_address;
    {
        beast::error_code ec;
        const auto remote = stream.socket().remote_endpoint(ec);
        client_address = ec ? "unknown" : remote.address().to_string();
    }

    // An answer to a request we could not read; the connection closes after it. What
    // the client is still sending is read and dropped for a moment, so that it sees the
    // answer rather than a reset connection.
    auto refuse = [&](http::status status, const char* text) -> asio::awaitable<void> {
        auto response = error_response(ApiError(status, text));
        response.keep_alive(false);
        stream.expires_after(m_options.write_timeout);
        auto [write_ec, written] = co_await http::async_write(stream, response, use_tuple);
        log::info(client_address + " refused: " + std::to_string(response.result_int()));
        if (write_ec) {
            co_return;
        }
        beast::error_code ec;
        // The FIN tells the client the answer is complete. Draining stops at the peer's close, any
        // error, two seconds or kMaxDrain bytes.
        stream.socket().shutdown(tcp::socket::shutdown_send, ec);
        stream.expires_after(std::chrono::seconds(2));
        std::array<char, 16384> sink{};
        std::size_t drained = 0;
        while (drained < kMaxDrain) {
            auto [read_ec, n] = co_await stream.async_read_some(asio::buffer(sink), use_tuple);
            if (read_ec) {
                break;
            }
            drained += n;
        }
    };

    for (;;) {
        // Set before the header read so that shutdown cancels only connections waiting for a new
        // request.
        connection->idle = true;
        if (m_stopping.load()) {
            break;
        }
        // A fresh parser for every request, and the timeout armed again for each read.
        http::request_parser<http::string_body> parser;
        parser.header_limit(static_cast<std::uint32_t>(m_options.header_limit));
        // The body's limit depends on the path; it is set once the header is in.
        parser.body_limit(boost::none);
        stream.expires_after(m_options.read_timeout);
        auto [header_ec, header_bytes] =
            co_await http::async_read_header(stream, buffer, parser, use_tuple);
        connection->idle = false;
        if (header_ec == http::error::header_limit) {
            co_await refuse(http::status::payload_too_large, "The request headers are too large.");
            break;
        }
        if (header_ec) {
            // end_of_stream, a client closing between requests, is in the HTTP category too, so it
            // is excluded. Timeouts and socket errors close without an answer.
            if (is_parse_error(header_ec) && header_ec != http::error::end_of_stream) {
                co_await refuse(http::status::bad_request, "The request could not be read.");
            }
            break;
        }
        const auto request_start = std::chrono::steady_clock::now();
        // The limit is looked up without the query: "/api/x?y=1" asks for "/api/x".
        const auto path = std::string(path_of(parser.get().target()));
        const auto limit = m_body_limit(path);
        // A declared length over the limit is refused before any body is read; chunked bodies meet
        // the parser's limit instead.
        if (parser.content_length() && *parser.content_length() > limit) {
            co_await refuse(http::status::payload_too_large, "The request body is too large.");
            break;
        }
        parser.body_limit(limit);
        // The header read may already hold the whole body, or there is none.
        if (!parser.is_done()) {
            if (beast::iequals(parser.get()[http::field::expect], "100-continue")) {
                // Version 11 is Beast's encoding of HTTP/1.1.
                http::response<http::empty_body> go_on{http::status::continue_, 11};
                stream.expires_after(m_options.write_timeout);
                co_await http::async_write(stream, go_on, use_tuple);
            }
            stream.expires_after(m_options.read_timeout);
            auto [body_ec, body_bytes] =
                co_await http::async_read(stream, buffer, parser, use_tuple);
            if (body_ec == http::error::body_limit) {
                co_await refuse(http::status::payload_too_large, "The request body is too large.");
                break;
            }
            if (body_ec) {
                if (is_parse_error(body_ec)) {
                    co_await refuse(http::status::bad_request, "The request could not be read.");
                }
                break;
            }
        }

        const Request request = parser.release();
        // request and path are locals of this iteration, so they outlive the handler call; params
        // start empty for routing to fill.
        RequestContext context{request, path, client_address, {}};
        Reply reply = co_await m_handler(context);

        // During shutdown every answer closes the connection.
        const bool keep_alive = request.keep_alive() && !m_stopping.load();
        std::visit(
            [&](auto& message) {
                message.version(request.version());
                message.keep_alive(keep_alive);
            },
            reply);

        stream.expires_after(m_options.write_timeout);
        beast::error_code write_ec;
        std::uint64_t sent = 0;
        // The body types differ, so each alternative needs its own async_write; sent includes the
        // header bytes.
        if (auto* in_memory = std::get_if<Response>(&reply)) {
            std::tie(write_ec, sent) = co_await http::async_write(stream, *in_memory, use_tuple);
        } else {
            std::tie(write_ec, sent) =
                co_await http::async_write(stream, std::get<FileResponse>(reply), use_tuple);
        }
        log::info(describe(context, header_of(reply).result_int(), sent,
                           std::chrono::steady_clock::now() - request_start));
        if (write_ec || !keep_alive) {
            break;
        }
    }
    beast::error_code ec;
    // Half-closes after the last answer; errors from a dead socket are ignored.
    stream.socket().shutdown(tcp::socket::shutdown_send, ec);
}

} // namespace tidewell::server
