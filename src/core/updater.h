#pragma once
// The updater service: asks the configured endpoint for the latest release, and downloads,
// verifies and installs it. On Linux the release file is the program itself: it is written
// beside the running executable, verified, and renamed over it in one step.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/app_context.h"
#include "core/https_client.h"
#include "core/minisign.h"
#include "core/release_manifest.h"

namespace brv {

// A newer release than the running program.
struct ReleaseOffer {
  std::string version;  // the release's, as the manifest writes it
  std::string current;  // the running program's
  ReleaseFile file;
};

class UpdateService {
 public:
  virtual ~UpdateService() = default;
  // Nothing when the running program is the latest; throws with the failure's text.
  virtual std::optional<ReleaseOffer> check() = 0;
  // Returns only once the verified release has replaced the program; throws otherwise,
  // leaving the program as it was.
  virtual void download_and_install(const ReleaseOffer& offer) = 0;
};

inline constexpr std::size_t kManifestMaxBytes = 1 << 20;
inline constexpr std::size_t kReleaseMaxBytes = std::size_t{1} << 30;

class Updater final : public UpdateService {
 public:
  // Throws when the settings cannot serve: no HTTPS endpoint, an unusable public key, a
  // running version that is no version.
  Updater(const UpdaterSettings& settings, const std::string& current_version, std::filesystem::path program,
          HttpsClient& client);

  std::optional<ReleaseOffer> check() override;
  void download_and_install(const ReleaseOffer& offer) override;

 private:
  std::string endpoint_;
  MinisignPublicKey key_;
  std::string current_text_;
  SemanticVersion current_;
  std::filesystem::path program_;
  HttpsClient& client_;
};

}  // namespace brv
