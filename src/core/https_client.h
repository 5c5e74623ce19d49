#pragma once
// The updater's network access: GET over HTTPS with certificate checks. The platform
// implements it; tests use a fake.
#include <cstddef>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace brv {

// A request that failed: no connection, a refused certificate, a stalled server, an HTTP
// error status, a body over its limit. The text says which.
struct HttpsError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class HttpsClient {
 public:
  using Sink = std::function<void(std::span<const std::byte>)>;
  virtual ~HttpsClient() = default;
  // Hands the body of a successful GET to sink in order, block by block; throws HttpsError
  // when the request fails or the body grows beyond max_bytes.
  virtual void get(const std::string& url, std::size_t max_bytes, const Sink& sink) = 0;
};

// True for an absolute https: address; the updater speaks nothing else.
bool is_https_address(std::string_view url);
// Throws HttpsError unless url is an https: address.
void require_https(std::string_view url);

}  // namespace brv
