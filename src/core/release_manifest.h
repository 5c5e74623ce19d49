#pragma once
// The release manifest at the update endpoint, a JSON object:
//   {"version": "1.2.0",
//    "platforms": {"linux-x86_64": {"url": "https://…", "signature": "<the .minisig file's text>"}}}
// Other keys (release notes, dates) are ignored.
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/app_context.h"
#include "core/bridge_call.h"

namespace brv {

struct ManifestError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct ReleaseFile {
  std::string url;
  std::string signature;
};

struct ReleaseManifest {
  std::string version_text;  // as the manifest writes it
  SemanticVersion version;
  Json platforms;            // an object; its entries are read by release_file_for
};

// ManifestError when the text is not JSON, or lacks the version or the platforms.
ReleaseManifest parse_release_manifest(std::string_view text);
// The release file for one platform; ManifestError when the entry is missing or incomplete.
ReleaseFile release_file_for(const ReleaseManifest& manifest, std::string_view platform);

// The platform key of this build, e.g. "linux-x86_64".
std::string_view this_platform();

}  // namespace brv
