/*
 * Serves GET and PUT on /api/state for the authenticated caller. A read returns the stored state
 * and onboarding JSON texts wrapped in one object. A write validates the body and saves whichever
 * of the two fields were sent.
 */
#include "state_api.hpp"

#include "api_error.hpp"
#include "async.hpp"
#include "validation.hpp"

namespace tidewell::server {

namespace asio = boost::asio;

std::optional<std::string> state_field(const json::object& body, std::string_view field) {
    const auto* value = body.if_contains(field);
    if (value == nullptr) {
        return std::nullopt;
    }
    // Both an object and null are kept: {"state": null} stores the text null, while {"state": [1]}
    // or {"state": 5} is a 400.
    if (!value->is_object() && !value->is_null()) {
        throw ApiError(http::status::bad_request,
                       "The field \"" + std::string(field) + "\" must be a JSON object or null.");
    }
    return json::serialize(*value);
}

void StateApi::add_routes(Router& router) {
    router.add(http::verb::get, "/api/state", [this](RequestContext& c) { return read(c); });
    router.add(http::verb::put, "/api/state", [this](RequestContext& c) { return write(c); });
}

asio::awaitable<Response> StateApi::read(RequestContext& context) {
    const auto caller = co_await m_auth.authenticate(context);
    auto stored = co_await await_callback<Result<StoredState>>([&](Completion<StoredState> done) {
        m_storage.load_state(caller.user.id, std::move(done));
    });
    if (!stored) {
        throw_api_error(stored.error());
    }
    // Both texts were serialised by us when stored, so they go out without a reparse.
    std::string body;
    // The fixed wrapper text is 24 characters, so 32 spare bytes cover it without a second
    // allocation.
    body.reserve(stored->state.size() + stored->onboarding.size() + 32);
    body += R"({"state":)";
    body += stored->state;
    body += R"(,"onboarding":)";
    body += stored->onboarding;
    body += '}';
    co_return make_response(http::status::ok, "application/json; charset=utf-8", std::move(body));
}

asio::awaitable<Response> StateApi::write(RequestContext& context) {
    const auto caller = co_await m_auth.authenticate(context);
    const auto body = parse_json_body(context.request);
    // Both fields are validated before anything is saved, so one bad field rejects the whole
    // write; an absent field stays nullopt in the patch.
    StatePatch patch{state_field(body, "state"), state_field(body, "onboarding")};
    if (!patch.state && !patch.onboarding) {
        throw ApiError(http::status::bad_request, "Send \"state\", \"onboarding\" or both.");
    }
    auto saved = co_await await_callback<Result<Unit>>([&](Completion<Unit> done) {
        m_storage.save_state(caller.user.id, std::move(patch), std::move(done));
    });
    if (!saved) {
        // A storage failure leaves through throw_api_error before any response is built.
        throw_api_error(saved.error());
    }
    co_return empty_response(http::status::no_content);
}

} // namespace tidewell::server
