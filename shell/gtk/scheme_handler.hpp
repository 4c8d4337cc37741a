#pragma once
// Serves the shell's own origin (tidewell://app) from the embedded front end.
#include "core/content_policy.hpp"
#include "core/embedded_assets.hpp"

#include <webkit2/webkit2.h>

namespace tidewell::shell::gtk {

class SchemeHandler {
public:
    SchemeHandler(const EmbeddedAssets& assets, PolicySources policy);
    // Registers the scheme on `context` as secure and CORS-enabled. `this`
    // must outlive the context.
    void install(WebKitWebContext* context);

private:
    static void on_request(WebKitURISchemeRequest* request, gpointer self);
    void answer(WebKitURISchemeRequest* request) const;

    const EmbeddedAssets& m_assets;
    PolicySources m_policy;
};

} // namespace tidewell::shell::gtk
