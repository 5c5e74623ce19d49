#pragma once
#include <map>
#include <string>
#include <vector>

#include "core/https_client.h"

namespace brv::testing {

// Serves fixed bodies by address, in two blocks as a network would, and records the requests.
class FakeHttpsClient final : public HttpsClient {
 public:
  std::map<std::string, std::string> bodies;
  std::map<std::string, std::string> failures;  // address → the request's error text
  std::vector<std::string> requested;

  void get(const std::string& url, std::size_t max_bytes, const Sink& sink) override {
    requested.push_back(url);
    if (auto failure = failures.find(url); failure != failures.end()) throw HttpsError(failure->second);
    auto body = bodies.find(url);
    if (body == bodies.end()) throw HttpsError("the server answered HTTP 404 Not Found");
    if (body->second.size() > max_bytes) throw HttpsError("the server sent more than the limit");
    const auto* bytes = reinterpret_cast<const std::byte*>(body->second.data());
    std::size_t half = body->second.size() / 2;
    sink({bytes, half});
    sink({bytes + half, body->second.size() - half});
  }
};

}  // namespace brv::testing
