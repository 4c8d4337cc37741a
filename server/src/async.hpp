#pragma once

#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <functional>
#include <memory>
#include <utility>

namespace tidewell::server {

// Awaits an operation that reports through a callback which may run on any thread:
// `start` is given that callback; the result is handed back on the awaiting
// coroutine's own executor (its connection's strand).
template <class T, class Start> boost::asio::awaitable<T> await_callback(Start start) {
    namespace asio = boost::asio;
    return asio::async_initiate<const asio::use_awaitable_t<>&, void(T)>(
        [start = std::move(start)](auto handler) mutable {
            using HandlerType = decltype(handler);
            // std::function needs a copyable callable; the awaitable's handler is move-only.
            auto shared = std::make_shared<HandlerType>(std::move(handler));
            auto executor = asio::get_associated_executor(*shared);
            auto work = std::make_shared<asio::executor_work_guard<decltype(executor)>>(executor);
            std::function<void(T)> callback = [shared, work, executor](T value) {
                asio::post(executor, [shared, work, value = std::move(value)]() mutable {
                    (*shared)(std::move(value));
                    work->reset();
                });
            };
            start(std::move(callback));
        },
        asio::use_awaitable);
}

} // namespace tidewell::server
