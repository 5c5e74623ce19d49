/*
 * Checks signature verification against keys and signatures that the minisign program makes during
 * the test. Each case signs a file, optionally changes the file, the comment or the key id, then
 * parses key and signature and expects verify_minisign to accept them or to throw a SignatureError
 * with a given reason. Later tests parse a fixed key and malformed texts without running the tool.
 */
#include "core/minisign.h"

#include <gtest/gtest.h>

#include "minisign_tool.h"

namespace brv {
namespace {

using testing::MinisignKeyPair;
using testing::TemporaryFolder;

// One signed release and what is done to it before it is checked.
struct SignatureCase {
  const char* name;
  bool legacy;
  bool other_key;         // signed by a key the program does not trust
  // Gets past the comparison of key ids, so the signature itself has to fail.
  bool forge_key_id;      // ... but carrying the trusted key's id
  bool tamper_file;       // one byte of the file changed after signing
  bool tamper_comment;    // the trusted comment changed after signing
  // A part of the expected message, not all of it.
  const char* refusal;    // nullptr: the signature holds
};

void PrintTo(const SignatureCase& signature, std::ostream* out) { *out << signature.name; }

class MinisignVectors : public ::testing::TestWithParam<SignatureCase> {};

// The line after "trusted comment: " rewritten, the rest of the signature unchanged.
std::string with_trusted_comment(const std::string& signature, const std::string& comment) {
  // The leading line break matters: "untrusted comment: " contains the same words, and a search
  // without it would hit that first line.
  const std::string label = "\ntrusted comment: ";
  // Expects the label to be present, as it is in the tool's output.
  auto start = signature.find(label) + label.size();
  auto end = signature.find('\n', start);
  return signature.substr(0, start) + comment + signature.substr(end);
}

TEST_P(MinisignVectors, AcceptsOnlyTheTrustedKeysSignatureOverTheUnchangedFileAndComment) {
  const SignatureCase& vector = GetParam();
  TemporaryFolder folder;
  MinisignKeyPair trusted(folder.path(), "trusted");
  MinisignKeyPair other(folder.path(), "other");
  auto file = folder / "release";
  // The later change affects just the final byte of this long file, so a check that stopped early
  // would miss it.
  testing::write_text(file, std::string(200000, 'x') + "release bytes");

  // Signing comes before any tampering, so the signature covers the original file and comment.
  std::string signature_text = (vector.other_key ? other : trusted).sign(file, vector.legacy);
  if (vector.tamper_comment) signature_text = with_trusted_comment(signature_text, "timestamp:2 file:release");
  if (vector.tamper_file) testing::write_text(file, std::string(200000, 'x') + "release bytez");

  auto key = parse_minisign_public_key(trusted.configured_key());
  auto signature = parse_minisign_signature(signature_text);
  // Without this, a legacy case could pass while testing the prehashed form.
  EXPECT_EQ(signature.prehashed, !vector.legacy) << "minisign wrote the other algorithm than asked";
  // Changes the parsed copy in memory; the signature bytes stay those of the other key.
  if (vector.forge_key_id) signature.key_id = key.key_id;

  if (!vector.refusal) {
    EXPECT_NO_THROW(verify_minisign(key, signature, file));
    return;
  }
  try {
    verify_minisign(key, signature, file);
    ADD_FAILURE() << "the signature was accepted";
  } catch (const SignatureError& error) {
    // Compares a part, because keys are made anew in each run and the message may hold a key id.
    EXPECT_NE(std::string(error.what()).find(vector.refusal), std::string::npos) << error.what();
  }
}

// A changed file breaks the signature over the file. A changed comment leaves that one intact and
// is caught by the second signature, which covers the comment, hence the different reason. The
// names become test names, so they use letters and underscores.
INSTANTIATE_TEST_SUITE_P(
    Signatures, MinisignVectors,
    ::testing::Values(
        SignatureCase{"prehashed", false, false, false, false, false, nullptr},
        SignatureCase{"legacy", true, false, false, false, false, nullptr},
        SignatureCase{"other_key", false, true, false, false, false, "signed with another key (key id "},
        SignatureCase{"legacy_other_key", true, true, false, false, false, "signed with another key"},
        SignatureCase{"other_key_forged_id", false, true, true, false, false, "does not match its signature"},
        SignatureCase{"tampered_file", false, false, false, true, false, "does not match its signature"},
        SignatureCase{"legacy_tampered_file", true, false, false, true, false, "does not match its signature"},
        SignatureCase{"tampered_comment", false, false, false, false, true, "trusted comment does not match"},
        SignatureCase{"legacy_tampered_comment", true, false, false, false, true, "trusted comment does not match"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MinisignKeys, TheBuiltInKeyParsesAndNamesItsKeyId) {
  // The key file of the configuration's default key: "minisign public key 27953099A03B2BF0".
  auto key = parse_minisign_public_key(
      "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgMjc5NTMwOTlBMDNCMkJGMApSV1R3S3p1Z21UQ1ZKNjgvaHVwQStWR1plU1lwcH"
      "lEWGpZNEQ2VzdLUVU2Vk15cktnM0pORHkxdwo=");
  EXPECT_EQ(key_id_text(key.key_id), "27953099A03B2BF0");
}

struct MalformedCase {
  const char* text;
  const char* refusal;
};

TEST(MinisignParsing, MalformedKeysAndSignaturesAreRefusedWithTheirReason) {
  // The third text is valid Base64, but what it holds is no key, so it gets past the decoding and
  // fails on its content.
  for (auto [text, refusal] : {MalformedCase{"", "is not a minisign public key"},
                               MalformedCase{"not base64!", "is not Base64"},
                               MalformedCase{"aGVsbG8K", "is not a minisign public key"}}) {
    try {
      parse_minisign_public_key(text);
      ADD_FAILURE() << "accepted key " << text;
    } catch (const SignatureError& error) {
      EXPECT_NE(std::string(error.what()).find(refusal), std::string::npos) << text << ": " << error.what();
    }
  }
  // The second and third texts have all four lines and fail on the second one: the first of them
  // decodes but names no known algorithm, the other does not decode.
  for (auto [text, refusal] :
       {MalformedCase{"", "is not a minisign signature"},
        MalformedCase{"untrusted comment: x\nRWQ=\ntrusted comment: y\nAAAA\n", "unknown algorithm"},
        MalformedCase{"untrusted comment: x\n%%%\ntrusted comment: y\nAAAA\n", "is not Base64"}}) {
    try {
      parse_minisign_signature(text);
      ADD_FAILURE() << "accepted signature " << text;
    } catch (const SignatureError& error) {
      EXPECT_NE(std::string(error.what()).find(refusal), std::string::npos) << text << ": " << error.what();
    }
  }
}

}  // namespace
}  // namespace brv
