#pragma once

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/optional.hpp>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace tidewell::server {

// A response body made of immutable shared bytes: cached files and their compressed
// forms go out without a copy per request.
struct SharedBytesBody {
    using value_type = std::shared_ptr<const std::string>;

    static std::uint64_t size(const value_type& body) { return body ? body->size() : 0; }

    class writer {
    public:
        using const_buffers_type = boost::asio::const_buffer;

        template <bool IsRequest, class Fields>
        writer(const boost::beast::http::header<IsRequest, Fields>& /*header*/,
               const value_type& body)
            : m_body(body) {}

        void init(boost::beast::error_code& ec) { ec = {}; }

        boost::optional<std::pair<const_buffers_type, bool>> get(boost::beast::error_code& ec) {
            ec = {};
            if (!m_body || m_body->empty()) {
                return boost::none;
            }
            return std::pair{const_buffers_type(m_body->data(), m_body->size()), false};
        }

    private:
        const value_type& m_body;
    };
};

} // namespace tidewell::server
