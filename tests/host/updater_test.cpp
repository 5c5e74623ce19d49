/*
 * Runs the updater against a fake HTTPS client and a real program file in a temporary folder. The
 * fixture supplies the program, the signing keys and the client; tests fill client.bodies or
 * client.failures by address, call check() or download_and_install(), then compare the program,
 * the folder's contents and client.requested. One parameterized suite covers which manifests lead
 * to an offer, another covers offers that must be refused without touching the program. Install
 * tests build their offer by hand, so they do not depend on check().
 */
#include "core/updater.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "fake_https_client.h"
#include "minisign_tool.h"

namespace brv {
namespace {

using testing::FakeHttpsClient;
using testing::MinisignKeyPair;
using testing::TemporaryFolder;

constexpr const char* kEndpoint = "https://updates.test/brv/downloads/latest.json";
constexpr const char* kReleaseUrl = "https://updates.test/brv/downloads/Brelvane-1.2.0";
const std::string kOldProgram = "#!old program\n";
// 100,014 bytes, far longer than the 14 of the old program, so a cut-off or half-written file
// cannot pass for the new one.
const std::string kNewProgram = "#!new program\n" + std::string(100000, 'n');

std::string manifest_with(const std::string& version, const Json& platforms) {
  return Json{{"version", version}, {"notes", "ignored"}, {"platforms", platforms}}.dump();
}

Json release_entry(const std::string& url, const std::string& signature) {
  return Json{{std::string(this_platform()), {{"url", url}, {"signature", signature}}}};
}

// A program file in a folder of its own, an updater for it, and the keys to sign releases.
class UpdaterTest : public ::testing::Test {
 protected:
  TemporaryFolder folder;
  // Kept apart from folder, so that key and release files never show up in folder_names().
  TemporaryFolder keys;
  MinisignKeyPair trusted{keys.path(), "trusted"};
  FakeHttpsClient client;
  std::filesystem::path program = folder / "brelvane";

  void SetUp() override {
    testing::write_text(program, kOldProgram);
    // A mode that a newly created file would hardly get by default, so the install test notices
    // when it is not carried over.
    std::filesystem::permissions(program, std::filesystem::perms(0750));
  }

  Updater updater(const std::string& endpoint = kEndpoint) {
    return Updater({{endpoint}, trusted.configured_key(), "passive"}, "1.1.0", program, client);
  }

  // The release's bytes signed by key, as the manifest would carry them.
  std::string signature_by(const MinisignKeyPair& key, const std::string& bytes, bool legacy = false) {
    auto file = keys / "release";
    testing::write_text(file, bytes);
    return key.sign(file, legacy);
  }

  ReleaseOffer offer_of(std::string signature, std::string url = kReleaseUrl) {
    return {"1.2.0", "1.1.0", {std::move(url), std::move(signature)}};
  }

  // Directory order is unspecified, so this compares reliably only with a list of at most one
  // name, as the tests do.
  std::vector<std::string> folder_names() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) names.push_back(entry.path().filename());
    return names;
  }
};

// With both pointers null the check must succeed and offer nothing; no case sets both.
struct CheckCase {
  const char* name;
  std::string manifest;
  const char* offered;  // the offered version, or nullptr
  const char* failure;  // part of the check's error text, or nullptr
};

void PrintTo(const CheckCase& check, std::ostream* out) { *out << check.name; }

class ManifestCheck : public UpdaterTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(ManifestCheck, OffersOnlyANewerCompleteHttpsRelease) {
  const CheckCase& check = GetParam();
  client.bodies[kEndpoint] = check.manifest;
  auto service = updater();
  try {
    auto offer = service.check();
    // check() returned, so a case that expects an error has failed. The assertion leaves the test
    // by returning, not through the catch below.
    ASSERT_FALSE(check.failure) << "no failure, expected: " << check.failure;
    ASSERT_EQ(offer.has_value(), check.offered != nullptr);
    if (offer) {
      EXPECT_EQ(offer->version, check.offered);
      EXPECT_EQ(offer->current, "1.1.0");
      EXPECT_EQ(offer->file.url, kReleaseUrl);
      EXPECT_EQ(offer->file.signature, "sig");
    }
  } catch (const std::exception& error) {
    // Stops a case without an expected error before find() is handed a null pointer.
    ASSERT_TRUE(check.failure) << "unexpected failure: " << error.what();
    EXPECT_NE(std::string(error.what()).find(check.failure), std::string::npos) << error.what();
  }
  // Holds for each outcome: the manifest is fetched once and the release itself is not.
  EXPECT_EQ(client.requested, std::vector<std::string>{kEndpoint});
}

// The text "sig" is no real signature, yet offers must carry it unchanged: checking it is left to
// the install.
const Json kEntry = release_entry(kReleaseUrl, "sig");

// The version is compared before the platform entry is looked up: 0.9.0 without an entry is simply
// no offer, while 1.2.0 without one is an error. The text "linux-" ties the suite to a Linux host.
// Case names become part of the test names, so they must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Manifests, ManifestCheck,
    ::testing::Values(
        CheckCase{"newer_patch", manifest_with("1.1.1", kEntry), "1.1.1", nullptr},
        CheckCase{"newer_major", manifest_with("2.0.0", kEntry), "2.0.0", nullptr},
        CheckCase{"numeric_not_textual", manifest_with("1.10.0", kEntry), "1.10.0", nullptr},
        CheckCase{"equal", manifest_with("1.1.0", kEntry), nullptr, nullptr},
        CheckCase{"older", manifest_with("1.0.9", kEntry), nullptr, nullptr},
        CheckCase{"older_without_entry", manifest_with("0.9.0", Json::object()), nullptr, nullptr},
        CheckCase{"not_json", "<html>503</html>", nullptr, "the release manifest is not JSON"},
        CheckCase{"empty", "", nullptr, "the release manifest is not JSON"},
        CheckCase{"array", "[]", nullptr, "not a JSON object"},
        CheckCase{"no_version", Json{{"platforms", kEntry}}.dump(), nullptr, "has no text \"version\""},
        CheckCase{"version_number", Json{{"version", 2}, {"platforms", kEntry}}.dump(), nullptr,
                  "has no text \"version\""},
        CheckCase{"version_not_semantic", manifest_with("1.2", kEntry), nullptr, "\"1.2\" is not a version"},
        CheckCase{"no_platforms", Json{{"version", "1.2.0"}}.dump(), nullptr, "no \"platforms\" object"},
        CheckCase{"no_entry_for_this_platform", manifest_with("1.2.0", Json{{"windows-x86_64", kEntry.front()}}),
                  nullptr, "has no release for linux-"},
        CheckCase{"entry_without_signature",
                  manifest_with("1.2.0", Json{{std::string(this_platform()), {{"url", kReleaseUrl}}}}), nullptr,
                  "has no text \"signature\""},
        CheckCase{"plain_http_release", manifest_with("1.2.0", release_entry("http://updates.test/r", "sig")),
                  nullptr, "only HTTPS addresses are allowed, not http://updates.test/r"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdaterTest, ARequestThatFailsIsTheChecksFailureWithItsText) {
  client.failures[kEndpoint] = "Socket I/O timed out";
  auto service = updater();
  // EXPECT_THROW checks the type alone, so the inner handler compares the text and then rethrows
  // for the outer check.
  EXPECT_THROW(
      {
        try {
          service.check();
        } catch (const HttpsError& error) {
          EXPECT_STREQ(error.what(), "Socket I/O timed out");
          throw;
        }
      },
      HttpsError);
}

TEST_F(UpdaterTest, SettingsThatCannotServeRefuseToMakeAnUpdater) {
  EXPECT_THROW(updater("http://updates.test/brv/downloads/latest.json"), HttpsError);
  EXPECT_THROW(updater("updates.test/latest.json"), HttpsError);
  EXPECT_THROW(Updater({{kEndpoint}, "bm90IGEga2V5", "passive"}, "1.1.0", program, client), SignatureError);
  EXPECT_THROW(Updater({{}, trusted.configured_key(), "passive"}, "1.1.0", program, client), HttpsError);
  EXPECT_TRUE(client.requested.empty());
}

TEST_F(UpdaterTest, ASignedReleaseReplacesTheProgramWithItsPermissionsAndLeavesNothingElse) {
  for (bool legacy : {false, true}) {
    // Puts the old content back, or the second round would pass even if its install did nothing.
    testing::write_text(program, kOldProgram);
    client.bodies[kReleaseUrl] = kNewProgram;
    updater().download_and_install(offer_of(signature_by(trusted, kNewProgram, legacy)));
    EXPECT_EQ(testing::read_text(program), kNewProgram) << "legacy " << legacy;
    EXPECT_EQ(std::filesystem::status(program).permissions(), std::filesystem::perms(0750));
    EXPECT_EQ(folder_names(), std::vector<std::string>{"brelvane"});
  }
  EXPECT_EQ(client.requested, (std::vector<std::string>{kReleaseUrl, kReleaseUrl}));
}

// The name also selects the branch in prepare(), so a misspelt one yields a valid offer and the
// test reports "installed".
struct InstallCase {
  const char* name;
  const char* failure;
};

void PrintTo(const InstallCase& install, std::ostream* out) { *out << install.name; }

class RefusedInstall : public UpdaterTest, public ::testing::WithParamInterface<InstallCase> {
 protected:
  // The offer and served bytes for each case.
  ReleaseOffer prepare(const std::string& name) {
    // Good bytes are the default, so that each case spoils one thing only.
    client.bodies[kReleaseUrl] = kNewProgram;
    if (name == "unsigned") return offer_of("");
    if (name == "other_key") {
      MinisignKeyPair other(keys.path(), "other");
      return offer_of(signature_by(other, kNewProgram));
    }
    auto signature = signature_by(trusted, kNewProgram);
    // The signature was made above over the unchanged bytes, so one extra byte breaks the match.
    if (name == "tampered_file") client.bodies[kReleaseUrl] = kNewProgram + "!";
    // Swaps 11 characters for 11, changing only the timestamp's first digit. If the tool wrote no
    // "timestamp:1", find() gives npos and replace() throws std::out_of_range.
    if (name == "tampered_comment") signature.replace(signature.find("timestamp:1"), 11, "timestamp:9");
    if (name == "download_fails") client.failures[kReleaseUrl] = "Connection terminated unexpectedly";
    if (name == "plain_http") return offer_of(signature, "http://updates.test/brv/downloads/Brelvane-1.2.0");
    return offer_of(signature);
  }
};

TEST_P(RefusedInstall, LeavesTheProgramAsItWasAndNoUpdateFileBehind) {
  auto offer = prepare(GetParam().name);
  try {
    updater().download_and_install(offer);
    ADD_FAILURE() << "installed";
  } catch (const std::exception& error) {
    EXPECT_NE(std::string(error.what()).find(GetParam().failure), std::string::npos) << error.what();
  }
  EXPECT_EQ(testing::read_text(program), kOldProgram);
  EXPECT_EQ(folder_names(), std::vector<std::string>{"brelvane"});
}

INSTANTIATE_TEST_SUITE_P(
    Releases, RefusedInstall,
    ::testing::Values(InstallCase{"unsigned", "is not a minisign signature"},
                      InstallCase{"other_key", "signed with another key"},
                      InstallCase{"tampered_file", "does not match its signature"},
                      InstallCase{"tampered_comment", "trusted comment does not match"},
                      InstallCase{"download_fails", "Connection terminated unexpectedly"},
                      InstallCase{"plain_http", "only HTTPS addresses are allowed"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdaterTest, AProgramFolderThatCannotTakeTheUpdateFileFailsWithItsReason) {
  // The folder "gone" is not created, so no file can be made beside the program.
  program = folder / "gone" / "brelvane";
  client.bodies[kReleaseUrl] = kNewProgram;
  try {
    updater().download_and_install(offer_of(signature_by(trusted, kNewProgram)));
    ADD_FAILURE() << "installed";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("could not create the update file beside the program in"),
              std::string::npos)
        << error.what();
  }
  // The update file is created before the download starts, so a folder that cannot take it costs
  // no traffic.
  EXPECT_TRUE(client.requested.empty()) << "downloaded without a place to put the release";
}

}  // namespace
}  // namespace brv
