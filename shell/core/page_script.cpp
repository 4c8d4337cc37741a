/*
 * Produces the two JavaScript snippets the shell evaluates in its pages. page_bridge_script fills
 * the template's placeholders with JSON string literals; the resulting script installs a frozen,
 * non-writable window.__TIDEWELL_SHELL__ once (a second run returns early), posts each invoke as
 * {command, args} to the "tidewell" message handler and turns the reply's ok, result and error
 * into a resolved or rejected promise. page_event_script later calls that object's hidden
 * __dispatch, which runs the event's listeners over a copy of their set and logs a throwing
 * listener without stopping the rest.
 */
#include "core/page_script.hpp"

#include <boost/json.hpp>

namespace tidewell::shell {

namespace {

// Placeholders __VERSION__ and __SERVICE_BASE_URL__ are JSON string literals.
constexpr std::string_view bridge_template = R"JS((() => {
  if (window.__TIDEWELL_SHELL__) return;
  const channel = window.webkit && window.webkit.messageHandlers &&
    window.webkit.messageHandlers.tidewell;
  const listeners = new Map();
  const invoke = (command, args) => {
    if (!channel) return Promise.reject(new Error('The desktop shell is not reachable.'));
    return Promise.resolve(channel.postMessage({ command: String(command), args: args ?? {} }))
      .then((answer) => {
        // The shell answers JSON text: it keeps the order of object keys,
        // which WebKit's own conversion of reply values does not.
        const reply = typeof answer === 'string' ? JSON.parse(answer) : answer;
        if (reply && reply.ok === true) return reply.result;
        throw new Error(reply && typeof reply.error === 'string' ? reply.error : 'The shell command failed.');
      });
  };
  const listen = (event, handler) => {
    const name = String(event);
    if (!listeners.has(name)) listeners.set(name, new Set());
    listeners.get(name).add(handler);
    return () => { listeners.get(name)?.delete(handler); };
  };
  const dispatch = (event, payload) => {
    for (const handler of [...(listeners.get(event) ?? [])]) {
      try { handler(payload); } catch (error) { console.error('[Tidewell]', error); }
    }
  };
  const shell = { version: __VERSION__, serviceBaseUrl: __SERVICE_BASE_URL__, invoke, listen };
  Object.defineProperty(shell, '__dispatch', { value: dispatch });
  Object.defineProperty(window, '__TIDEWELL_SHELL__', { value: Object.freeze(shell) });

  // Links that would open a new browsing context go to the system's handler.
  const external = /^(https?:|mailto:|tel:)/;
  const interceptBlankLinks = () => {
    document.body.addEventListener('click', (event) => {
      const link = event.target instanceof Element ? event.target.closest('a') : null;
      if (!link || link.target !== '_blank') return;
      const href = link.href;
      if (!href || !external.test(href)) return;
      event.preventDefault();
      invoke('open_url', { url: href }).catch((error) => console.error('[Tidewell]', error));
    });
  };
  if (document.readyState === 'loading') {
    document.addEventListener('readystatechange', function installed() {
      if (document.readyState !== 'interactive') return;
      document.removeEventListener('readystatechange', installed);
      interceptBlankLinks();
    });
  } else {
    interceptBlankLinks();
  }
})();
)JS";

void replace_all(std::string& text, std::string_view placeholder, std::string_view value) {
    // The next search starts after the inserted value, so a value that itself contains the
    // placeholder is not expanded again and the loop ends.
    for (auto at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size())) {
        text.replace(at, placeholder.size(), value);
    }
}

} // namespace

std::string page_bridge_script(std::string_view version, std::string_view service_base_url) {
    std::string script(bridge_template);
    // Serialising through boost::json quotes the text and escapes quotes and backslashes in it, so
    // version 1.2 becomes the literal "1.2" in the script.
    replace_all(script, "__VERSION__", boost::json::serialize(boost::json::string(version)));
    replace_all(script, "__SERVICE_BASE_URL__",
                boost::json::serialize(boost::json::string(service_base_url)));
    return script;
}

std::string page_event_script(std::string_view event, std::string_view payload_json) {
    // The event name is escaped the same way, but payload_json is pasted verbatim and must already
    // be a JSON value; the leading existence check makes the call a no-op on a page without the
    // bridge.
    return "window.__TIDEWELL_SHELL__ && window.__TIDEWELL_SHELL__.__dispatch(" +
           boost::json::serialize(boost::json::string(event)) + ", " + std::string(payload_json) +
           ");";
}

} // namespace tidewell::shell
