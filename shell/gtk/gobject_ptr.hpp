#pragma once
// RAII for GLib/GObject handles: each C handle is wrapped once, here.
#include <glib-object.h>
#include <memory>
#include <utility>

namespace tidewell::shell::gtk {

struct GFreeDeleter {
    void operator()(gpointer p) const { g_free(p); }
};
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;

struct GErrorDeleter {
    void operator()(GError* e) const { g_error_free(e); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

// Owns one reference to a GObject.
template <class T> class GObjectPtr {
public:
    GObjectPtr() = default;
    // Takes over a reference the caller already owns (a *_new() result).
    static GObjectPtr adopt(T* object) { return GObjectPtr(object); }
    // Adds a reference of our own.
    static GObjectPtr retain(T* object) {
        if (object != nullptr) {
            g_object_ref(object);
        }
        return GObjectPtr(object);
    }
    GObjectPtr(const GObjectPtr& other) : GObjectPtr(retain(other.m_object)) {}
    GObjectPtr(GObjectPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    GObjectPtr& operator=(GObjectPtr other) noexcept {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~GObjectPtr() {
        if (m_object != nullptr) {
            g_object_unref(m_object);
        }
    }

    [[nodiscard]] T* get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    explicit GObjectPtr(T* object) : m_object(object) {}
    T* m_object = nullptr;
};

// A signal handler that is disconnected when this goes away, so none fires
// into a destroyed owner.
class SignalConnection {
public:
    SignalConnection() = default;
    SignalConnection(gpointer instance, const char* signal, GCallback callback, gpointer data)
        : m_instance(G_OBJECT(instance)), m_id(g_signal_connect(instance, signal, callback, data)) {
        g_object_add_weak_pointer(m_instance, reinterpret_cast<gpointer*>(&m_instance));
    }
    SignalConnection(const SignalConnection&) = delete;
    SignalConnection& operator=(const SignalConnection&) = delete;
    SignalConnection(SignalConnection&&) = delete;
    SignalConnection& operator=(SignalConnection&&) = delete;
    ~SignalConnection() {
        if (m_instance != nullptr) {
            g_signal_handler_disconnect(m_instance, m_id);
            g_object_remove_weak_pointer(m_instance, reinterpret_cast<gpointer*>(&m_instance));
        }
    }

private:
    GObject* m_instance = nullptr;
    gulong m_id = 0;
};

} // namespace tidewell::shell::gtk
