/*
 * Fetches one HTTPS address per call, in a session of its own, and hands the body to the sink
 * block by block. get blocks its thread until the body has ended and reports its own failures as
 * HttpsError. The sink may have taken blocks before a later read fails, so what it holds is
 * complete only once get has returned.
 */
#include "platform/gtk/soup_https_client.h"

#include <libsoup/soup.h>

#include <array>
#include <cstdlib>
#include <memory>

#include "brv/build_config.h"

namespace brv {
namespace {

// Seconds without progress (connecting, the TLS handshake, waiting for or reading the
// response) after which a request fails.
constexpr guint kStallSeconds = 15;

template <typename T>
struct GObjectDeleter {
  // unique_ptr calls its deleter only for a pointer that is set, so g_object_unref is not given
  // null.
  void operator()(T* object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectDeleter<T>>;

// Takes over the error: its text is copied out before it is freed, and callers must not touch it
// afterwards.
[[noreturn]] void fail_with(GError* error) {
  std::string text = error->message;
  g_error_free(error);
  throw HttpsError(text);
}

void use_test_authority(SoupSession* session) {
  // Builds without kAutomation do not read the variable; in the others, leaving it unset keeps the
  // session's default authorities.
  if constexpr (build::kAutomation) {
    const char* authority = std::getenv("BRV_TEST_UPDATE_CA");
    if (!authority) return;
    GError* error = nullptr;
    GObjectPtr<GTlsDatabase> database(g_tls_file_database_new(authority, &error));
    if (!database) fail_with(error);
    // The session takes its own reference, so the local one may end with this scope.
    g_object_set(session, "tls-database", database.get(), nullptr);
  }
}

// Carries the reason for a cancellation from the signal handler back to get, which could not tell
// it from the GError alone.
struct RedirectGuard {
  GCancellable* cancellable;
  bool downgraded = false;
};

// libsoup follows redirects by itself; one that leaves HTTPS ends the request before it is sent.
void on_restarted(SoupMessage* message, gpointer data) {
  auto* guard = static_cast<RedirectGuard*>(data);
  char* address = g_uri_to_string(soup_message_get_uri(message));
  guard->downgraded = !is_https_address(address);
  g_free(address);
  if (guard->downgraded) g_cancellable_cancel(guard->cancellable);
}

}  // namespace

void SoupHttpsClient::get(const std::string& url, std::size_t max_bytes, const Sink& sink) {
  require_https(url);
  GObjectPtr<SoupSession> session(soup_session_new_with_options("timeout", kStallSeconds, "user-agent",
                                                                user_agent_.c_str(), nullptr));
  use_test_authority(session.get());
  GObjectPtr<SoupMessage> message(soup_message_new("GET", url.c_str()));
  if (!message) throw HttpsError("not a valid address: " + url);
  GObjectPtr<GCancellable> cancellable(g_cancellable_new());
  RedirectGuard guard{cancellable.get()};
  g_signal_connect(message.get(), "restarted", G_CALLBACK(on_restarted), &guard);

  GError* error = nullptr;
  GObjectPtr<GInputStream> body(soup_session_send(session.get(), message.get(), cancellable.get(), &error));
  // Comes before the check of body, since the cancelled request would otherwise be reported with
  // GLib's general text. fail_with is not reached on this path, so the error is freed here.
  if (guard.downgraded) {
    if (error) g_error_free(error);
    throw HttpsError("the server redirected to an address that is not HTTPS");
  }
  if (!body) fail_with(error);
  guint status = soup_message_get_status(message.get());
  // An HTTP error such as 404 still yields a body and no GError, so the status needs its own
  // check.
  if (status < 200 || status >= 300) {
    const char* reason = soup_message_get_reason_phrase(message.get());
    throw HttpsError("the server answered HTTP " + std::to_string(status) + (reason ? " " + std::string(reason) : ""));
  }

  std::array<std::byte, 1 << 16> block{};
  std::size_t received = 0;
  for (;;) {
    gssize count = g_input_stream_read(body.get(), block.data(), block.size(), cancellable.get(), &error);
    if (count < 0) fail_with(error);
    if (count == 0) break;
    received += static_cast<std::size_t>(count);
    // Checked before the sink sees the block: with max_bytes 100000, reads of 65536 and 40000
    // bytes pass on the first and throw at 105536. A body of exactly max_bytes is accepted.
    if (received > max_bytes)
      throw HttpsError("the server sent more than " + std::to_string(max_bytes) + " bytes for " + url);
    sink(std::span<const std::byte>(block.data(), static_cast<std::size_t>(count)));
  }
  if (!g_input_stream_close(body.get(), nullptr, &error)) fail_with(error);
}

}  // namespace brv
