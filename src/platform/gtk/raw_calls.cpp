#include "platform/gtk/raw_calls.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/chunked_body.h"
#include "platform/gtk/app_scheme.h"
#include "platform/gtk/gtk_shell.h"
#include "platform/gtk/stream_byte_source.h"

namespace brv {
namespace {

// A page that went away mid-call sends no further part; its command then fails instead
// of waiting for ever.
constexpr std::chrono::seconds kPartWait{60};

// One raw call between its parts; touched on the main thread only.
struct OpenRawCall {
  std::shared_ptr<ChunkedBody> body = std::make_shared<ChunkedBody>(kPartWait);
  WebKitURISchemeRequest* open_part = nullptr;  // referenced while set
  std::optional<BridgeAnswer> early_answer;     // the command ended while no part was open
};

std::map<std::string, std::shared_ptr<OpenRawCall>>& open_calls() {
  static std::map<std::string, std::shared_ptr<OpenRawCall>> calls;
  return calls;
}

void answer_open_part(OpenRawCall& call, const Json& envelope) {
  finish_with_json(call.open_part, envelope);
  g_object_unref(call.open_part);
  call.open_part = nullptr;
}

std::string unescaped(const std::string& text) {
  char* plain = g_uri_unescape_string(text.c_str(), nullptr);
  std::string result = plain ? plain : "";
  g_free(plain);
  return result;
}

RawBody body_of(WebKitURISchemeRequest* request, GtkShell& shell) {
  GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
  if (!body) return raw_body_of({});
  return std::make_shared<StreamByteSource>(body, shell.main_thread());
}

}  // namespace

void take_raw_call_part(WebKitURISchemeRequest* request, std::string_view address, GtkShell& shell) {
  auto part = parse_raw_call_part(address);
  if (!part) {
    finish_with_json(request, BridgeAnswer::failure("malformed raw call address").envelope());
    return;
  }
  auto& calls = open_calls();
  std::shared_ptr<OpenRawCall> call;
  if (part->part == 0) {
    call = std::make_shared<OpenRawCall>();
    calls[part->call] = call;
  } else if (auto found = calls.find(part->call); found != calls.end()) {
    call = found->second;
  } else {
    finish_with_json(request, BridgeAnswer::failure("raw call " + part->call + " is unknown or has ended").envelope());
    return;
  }
  if (call->early_answer) {
    finish_with_json(request, call->early_answer->envelope());
    calls.erase(part->call);
    return;
  }

  g_object_ref(request);
  call->open_part = request;
  call->body->push(body_of(request, shell), part->last, [call, &main = shell.main_thread()] {
    main.post([call] {
      if (call->open_part) answer_open_part(*call, Json{{"next", true}});
    });
  });
  if (part->part != 0) return;

  std::string command = unescaped(part->command);
  shell.route({command, call->body}, [call, id = part->call, &shell, page = shell.page(), command](BridgeAnswer answer) {
    bool shown = shell.still_shown(page, command);
    if (call->open_part) {
      // Finished even when its page has gone, so that WebKit can close the request.
      answer_open_part(*call, answer.envelope());
      open_calls().erase(id);
    } else if (shown) {
      call->early_answer = std::move(answer);
    } else {
      open_calls().erase(id);  // no further part will come to fetch it
    }
  });
}

}  // namespace brv
