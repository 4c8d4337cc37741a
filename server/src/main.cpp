// tidewell-server: the Service's HTTP server (accounts, the stored week, the web app).
#include "config.hpp"
#include "http_server.hpp"
#include "logging.hpp"
#include "service.hpp"
#include "storage/sqlite_storage.hpp"

#include <cstdio>
#include <iostream>
#include <sodium.h>
#include <thread>

namespace {

using namespace tidewell::server;

// Exit codes: 2 for a bad command line, 1 for a startup failure, 0 after help or shutdown.
int run(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    auto parsed = parse_config(args, process_env);
    if (!parsed) {
        std::cerr << "tidewell-server: " << parsed.error().message << '\n';
        return 2;
    }
    if (parsed->help_text) {
        std::cout << *parsed->help_text;
        return 0;
    }
    const Config& config = parsed->config;
    // libsodium must be initialised before any other call to it; a negative result means it could
    // not be.
    if (sodium_init() < 0) {
        log::error("libsodium failed to initialise");
        return 1;
    }
    // A count of 0 means one per hardware thread; hardware_concurrency may report 0, hence the
    // floor of 1.
    const unsigned threads =
        config.threads != 0 ? config.threads : std::max(1U, std::thread::hardware_concurrency());

    auto storage = SqliteStorage::open(config.data_dir, threads + 1);
    if (!storage) {
        log::error(storage.error().message);
        return 1;
    }
    log::info("data folder " + config.data_dir);
    // value() on an rvalue Result moves the storage into the Service.
    Service service(config, std::move(storage).value());

    HttpServerOptions options;
    options.host = config.listen_host;
    options.port = config.listen_port;
    options.threads = threads;
    options.read_timeout = config.read_timeout;
    // Both callbacks capture service by reference; it is declared before server, so it outlives
    // it.
    HttpServer server(
        options, [&service](RequestContext& context) { return service.handle(context); },
        [&service](std::string_view path) { return service.body_limit_for(path); });

    auto port = server.listen();
    if (!port) {
        log::error(port.error().message);
        return 1;
    }
    // A colon marks an IPv6 literal, which a URL must bracket: "::1" prints as "[::1]".
    const bool v6 = config.listen_host.find(':') != std::string::npos;
    const auto host = v6 ? "[" + config.listen_host + "]" : config.listen_host;
    // Harnesses read the port from this line, so it goes out whole and at once.
    static_cast<void>(
        std::printf("listening on http://%s:%u\n", host.c_str(), static_cast<unsigned>(*port)));
    // Flushed at once, since stdout to a pipe is block-buffered.
    static_cast<void>(std::fflush(stdout));

    server.run();
    // Closed only after run() has returned.
    service.close();
    log::info("data closed");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "tidewell-server: " << error.what() << '\n';
        return 1;
    }
}
