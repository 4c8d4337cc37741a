/*
 * Tests Router on its own, without a network. Routes are added as a method, a path pattern and a
 * handler, and match takes a method and a RequestContext and returns a variant that is Found,
 * MethodNotAllowed or NotFound. A placeholder segment such as :id fills context.params with the
 * text it matched.
 */
#include "router.hpp"

#include <gtest/gtest.h>

namespace tidewell::server {
namespace {

// The stub handler ignores the request and returns an empty response with the given status, so a
// test only looks at which variant match returns.
Handler answering(http::status status) {
    return [status](RequestContext&) -> boost::asio::awaitable<Response> {
        co_return Response{status, 11};
    };
}

// request is declared before context, so it is built first and the RequestContext built from it
// refers to a live Request.
struct Lookup {
    Request request;
    RequestContext context;
    explicit Lookup(std::string_view path)
        : request{http::verb::get, std::string(path), 11}, context{request, path, "", {}} {}
};

TEST(Router, MatchesMethodAndPathWithPlaceholders) {
    Router router;
    router.add(http::verb::get, "/api/state", answering(http::status::ok));
    router.add(http::verb::put, "/api/state", answering(http::status::no_content));
    router.add(http::verb::get, "/api/ghost-agents/:id", answering(http::status::ok));

    Lookup state("/api/state");
    EXPECT_TRUE(
        std::holds_alternative<Router::Found>(router.match(http::verb::put, state.context)));

    // A single trailing slash still matches the route.
    Lookup trailing("/api/state/");
    EXPECT_TRUE(
        std::holds_alternative<Router::Found>(router.match(http::verb::get, trailing.context)));

    Lookup run("/api/ghost-agents/run-42");
    EXPECT_TRUE(std::holds_alternative<Router::Found>(router.match(http::verb::get, run.context)));
    EXPECT_EQ(run.context.params["id"], "run-42");
}

TEST(Router, TellsWrongMethodFromUnknownPath) {
    Router router;
    router.add(http::verb::get, "/api/state", answering(http::status::ok));
    router.add(http::verb::put, "/api/state", answering(http::status::no_content));

    Lookup state("/api/state");
    const auto wrong = router.match(http::verb::delete_, state.context);
    ASSERT_TRUE(std::holds_alternative<Router::MethodNotAllowed>(wrong));
    // Allow lists OPTIONS first, then the methods registered for the path, in the order they were
    // added.
    EXPECT_EQ(std::get<Router::MethodNotAllowed>(wrong).allow, "OPTIONS, GET, PUT");

    // A shorter name, an extra segment, the parent path and a longer name all miss, so matching
    // goes by whole segments, not by prefix.
    for (const char* path : {"/api/stat", "/api/state/extra", "/api", "/api/states"}) {
        Lookup unknown(path);
        EXPECT_TRUE(std::holds_alternative<Router::NotFound>(
            router.match(http::verb::get, unknown.context)))
            << path;
    }
}

} // namespace
} // namespace tidewell::server
