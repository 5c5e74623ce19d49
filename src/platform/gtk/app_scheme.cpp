/*
 * Answers requests on the app's own scheme. on_app_request sends a POST on the raw-call path to
 * take_raw_call_part and looks everything else up in the asset store, ending in finish or
 * finish_not_found. JSON answers also go through finish and so get the same status and header
 * handling as assets. The shell is registered as a plain pointer, so it must stay alive as long as
 * requests can arrive.
 */
#include "platform/gtk/app_scheme.h"

#include <libsoup/soup.h>

#include <cstring>
#include <string>

#include "core/app_address.h"
#include "core/request_resolution.h"
#include "platform/gtk/gtk_shell.h"
#include "platform/gtk/raw_calls.h"

namespace brv {
namespace {

// Moves the body into a heap vector that the GBytes deletes with its last reference, so the
// content is passed on without being copied.
GBytes* bytes_of(std::vector<std::uint8_t>&& body) {
  auto* owned = new std::vector<std::uint8_t>(std::move(body));
  return g_bytes_new_with_free_func(owned->data(), owned->size(),
                                    [](gpointer data) { delete static_cast<std::vector<std::uint8_t>*>(data); }, owned);
}

// WebKit only hands the type to fetch() and WebAssembly when it is in the HTTP headers
// too, so it goes into both places.
void finish(WebKitURISchemeRequest* request, std::vector<std::uint8_t>&& body, const std::string& content_type) {
  // Read before bytes_of moves the content out and leaves body empty.
  gint64 length = static_cast<gint64>(body.size());
  GBytes* bytes = bytes_of(std::move(body));
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, length);
  webkit_uri_scheme_response_set_status(response, 200, nullptr);
  webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", content_type.c_str());
  // The response takes ownership of headers, which is why they are not released below with the
  // other objects.
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  // Drops only this function's references; the request, the response and the stream hold their own
  // for as long as WebKit is still reading.
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

}  // namespace

void finish_with_json(WebKitURISchemeRequest* request, const Json& value) {
  // Invalid UTF-8 in a string is written as the replacement character; the default handler would
  // throw here. The indent of -1 gives compact output on one line.
  std::string json = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  finish(request, std::vector<std::uint8_t>(json.begin(), json.end()), "application/json");
}

namespace {

void finish_not_found(WebKitURISchemeRequest* request, std::string_view address) {
  // The address is a string_view and need not end in a null byte, so its length is passed along
  // with it.
  GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "asset not found: %.*s",
                              static_cast<int>(address.size()), address.data());
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void on_app_request(WebKitURISchemeRequest* request, gpointer data) {
  auto& shell = *static_cast<GtkShell*>(data);
  std::string_view address = app_address_path(webkit_uri_scheme_request_get_uri(request));
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  // Any other method on the raw-call path falls through to the asset lookup.
  if (method && std::strcmp(method, "POST") == 0 && address.starts_with(kRawCallPath)) {
    take_raw_call_part(request, address.substr(kRawCallPath.size()), shell);
    return;
  }
  if (auto asset = resolve_asset_request(*shell.context().assets, address))
    finish(request, std::move(asset->body), asset->content_type);
  else
    finish_not_found(request, address);
}

}  // namespace

void register_app_scheme(WebKitWebContext* web_context, GtkShell& shell) {
  std::string scheme(kAppScheme);
  webkit_web_context_register_uri_scheme(web_context, scheme.c_str(), on_app_request, &shell, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
  // Secure, so that crypto.subtle and workers behave as on https; CORS-enabled, so that
  // fetch() and module workers may load from it. (Registering it as local breaks the page.)
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace brv
