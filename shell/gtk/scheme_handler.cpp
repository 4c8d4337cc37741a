/*
 * Answers WebKit's requests for the shell's own URI scheme with files from the embedded front end.
 * install registers the static on_request with `this` as user data and marks the scheme secure and
 * CORS-enabled; WebKit then calls on_request, which forwards to answer. answer refuses URIs
 * outside build::app_origin, resolves the path through serve_asset with the policy sources, and
 * wraps the body in an in-memory stream response with status 200, its content type and, when
 * serve_asset supplies one, a Content-Security-Policy header. Every refusal or lookup failure ends
 * the request with a G_IO_ERROR_NOT_FOUND error carrying the message.
 */
#include "gtk/scheme_handler.hpp"

#include "build_settings.hpp"
#include "core/asset_server.hpp"
#include "core/command_bridge.hpp"
#include "gtk/gobject_ptr.hpp"

#include <libsoup/soup.h>
#include <string>

namespace tidewell::shell::gtk {

namespace {

// Ends the request with the message; GErrorPtr frees the GError once this function returns.
void fail(WebKitURISchemeRequest* request, const std::string& message) {
    GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, message.c_str()));
    webkit_uri_scheme_request_finish_error(request, error.get());
}

} // namespace

SchemeHandler::SchemeHandler(const EmbeddedAssets& assets, PolicySources policy)
    : m_assets(assets), m_policy(std::move(policy)) {}

void SchemeHandler::install(WebKitWebContext* context) {
    const std::string scheme(build::app_scheme);
    // The destroy notify is nullptr, so nothing ever releases `this`; the handler must outlive the
    // context, as the header requires.
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), &SchemeHandler::on_request,
                                           this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

void SchemeHandler::on_request(WebKitURISchemeRequest* request, gpointer self) {
    static_cast<const SchemeHandler*>(self)->answer(request);
}

void SchemeHandler::answer(WebKitURISchemeRequest* request) const {
    const std::string uri = webkit_uri_scheme_request_get_uri(request);
    // The URI must pass is_same_origin against build::app_origin; anything else is answered with
    // an error naming that URI.
    if (!is_same_origin(uri, build::app_origin)) {
        fail(request, "no such page: " + uri);
        return;
    }
    const char* path = webkit_uri_scheme_request_get_path(request);
    // A null path is served as "/", which serve_asset resolves like the root request.
    auto served = serve_asset(m_assets, path != nullptr ? path : "/", m_policy);
    if (!served) {
        fail(request, served.error());
        return;
    }
    const AssetResponse& asset = served.value();
    // g_bytes_new copies the body; this unique_ptr releases only this function's reference, while
    // the stream holds its own.
    auto bytes = std::unique_ptr<GBytes, decltype(&g_bytes_unref)>(
        g_bytes_new(asset.body.data(), asset.body.size()), &g_bytes_unref);
    auto stream =
        GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
    auto response = GObjectPtr<WebKitURISchemeResponse>::adopt(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(asset.body.size())));
    webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
    webkit_uri_scheme_response_set_content_type(response.get(), asset.content_type.c_str());

    // The response takes over the headers.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", asset.content_type.c_str());
    if (asset.content_security_policy) {
        soup_message_headers_append(headers, "Content-Security-Policy",
                                    asset.content_security_policy->c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

} // namespace tidewell::shell::gtk
