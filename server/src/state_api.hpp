#pragma once

#include "auth.hpp"
#include "json.hpp"
#include "router.hpp"
#include "storage/storage.hpp"

namespace tidewell::server {

// The stored week and onboarding record of the signed-in user.
class StateApi {
public:
    StateApi(Storage& storage, Auth& auth) : m_storage(storage), m_auth(auth) {}

    void add_routes(Router& router);

private:
    boost::asio::awaitable<Response> read(RequestContext& context);
    boost::asio::awaitable<Response> write(RequestContext& context);

    Storage& m_storage;
    Auth& m_auth;
};

// The JSON text to store for one field of a write: an object or null; anything else
// is a 400. Nothing when the field is absent.
std::optional<std::string> state_field(const json::object& body, std::string_view field);

} // namespace tidewell::server
