#pragma once
#include "core/https_client.h"

namespace brv {

// HTTPS GET with libsoup: the system's certificate authorities (test builds may name their
// own test authority instead), no redirect to anything but HTTPS, and an end to requests
// whose server stops sending.
class SoupHttpsClient final : public HttpsClient {
 public:
  explicit SoupHttpsClient(std::string user_agent) : user_agent_(std::move(user_agent)) {}
  void get(const std::string& url, std::size_t max_bytes, const Sink& sink) override;

 private:
  std::string user_agent_;
};

}  // namespace brv
