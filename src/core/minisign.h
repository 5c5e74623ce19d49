#pragma once
// Minisign signatures, checked with libsodium: the release file's signature (Ed25519 over
// the file's BLAKE2b-512 hash, "ED", or over the file itself in the legacy form, "Ed") and
// the global signature that binds the trusted comment to it.
#include <array>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace brv {

// Every refusal of a key, a signature or a signed file; its text says what was wrong.
struct SignatureError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

using MinisignKeyId = std::array<std::uint8_t, 8>;

struct MinisignPublicKey {
  MinisignKeyId key_id{};
  std::array<std::uint8_t, 32> key{};
};

struct MinisignSignature {
  bool prehashed = true;  // "ED"; false for the legacy "Ed"
  MinisignKeyId key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_signature{};
};

// The key as the configuration holds it: Base64 of the public-key file (comment line and key line).
MinisignPublicKey parse_minisign_public_key(std::string_view base64_file);
// The text of a .minisig file: untrusted comment, signature, trusted comment, global signature.
MinisignSignature parse_minisign_signature(std::string_view text);

// Throws SignatureError unless the signature was made by key over the file's bytes and its
// trusted comment is the one that was signed.
void verify_minisign(const MinisignPublicKey& key, const MinisignSignature& signature,
                     const std::filesystem::path& file);

// How minisign writes a key id: the eight bytes as one little-endian number in hexadecimal.
std::string key_id_text(const MinisignKeyId& key_id);

}  // namespace brv
