/*
 * Parses minisign keys and signatures and checks a file against them. Both parsers split their
 * text into lines, decode the Base64 and cut the bytes at fixed offsets: two for the algorithm,
 * eight for the key id, then the key or signature. verify_minisign compares the key ids, checks
 * the file, then checks the trusted comment with the same key. It returns nothing, so a normal
 * return is the sign that all three held.
 */
#include "core/minisign.h"

#include <sodium.h>

#include <cstring>
#include <fstream>
#include <vector>

namespace brv {
namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment:";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

// sodium_init answers 1 when the library is already initialised, so only a negative result is a
// failure and repeated calls are fine.
void require_sodium() {
  if (sodium_init() < 0) throw SignatureError("the signature library could not be initialised");
}

std::vector<std::uint8_t> from_base64(std::string_view text, std::string_view what) {
  // Base64 yields at most three bytes for four characters, so a buffer as long as the text is
  // large enough; it is cut to the real length afterwards.
  std::vector<std::uint8_t> bytes(text.size());
  std::size_t length = 0;
  // With no characters to ignore and no end pointer, the whole text must be Base64: a stray space
  // or line break is refused.
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0)
    throw SignatureError(std::string(what) + " is not Base64");
  bytes.resize(length);
  return bytes;
}

// The lines are views into text, which must outlive them. A final line break adds no empty line:
// "a\r\nb\n" gives "a" and "b".
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    auto end = text.find('\n');
    auto line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Does no bounds check: source must hold offset + N bytes. The parsers therefore test the length
// first, 42 being 2 + 8 + 32 and 74 being 2 + 8 + 64.
template <std::size_t N>
void copy_into(std::array<std::uint8_t, N>& target, const std::vector<std::uint8_t>& source, std::size_t offset) {
  std::memcpy(target.data(), source.data() + offset, N);
}

// Reads the file in blocks into the BLAKE2b-512 hash that "ED" signatures sign.
std::array<std::uint8_t, crypto_generichash_BYTES_MAX> blake2b_512_of(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw SignatureError("the signed file could not be read: " + file.string());
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
  std::vector<char> block(1 << 16);
  // The last block is usually short: read() then reports failure, but gcount() is above zero and
  // its bytes still belong in the hash.
  while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0)
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(block.data()),
                              static_cast<unsigned long long>(in.gcount()));
  // Reaching the end also fails the stream, so only bad() tells a real read error from a finished
  // file.
  if (in.bad()) throw SignatureError("the signed file could not be read: " + file.string());
  std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
  crypto_generichash_final(&state, digest.data(), digest.size());
  return digest;
}

// The legacy form signs the file itself, so all of it has to be in memory at once.
std::vector<std::uint8_t> contents_of(const std::filesystem::path& file) {
  std::error_code error;
  auto size = std::filesystem::file_size(file, error);
  std::ifstream in(file, std::ios::binary);
  std::vector<std::uint8_t> bytes(error ? 0 : size);
  if (error || !in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
    throw SignatureError("the signed file could not be read: " + file.string());
  return bytes;
}

bool signature_holds(const std::array<std::uint8_t, 64>& signature, const std::uint8_t* message, std::size_t length,
                     const MinisignPublicKey& key) {
  return crypto_sign_verify_detached(signature.data(), message, length, key.key.data()) == 0;
}

}  // namespace

std::string key_id_text(const MinisignKeyId& key_id) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  // Starts at the last byte because the number is little-endian: the bytes 01 02 03 04 05 06 07 08
  // give "0807060504030201".
  for (auto byte = key_id.rbegin(); byte != key_id.rend(); ++byte) {
    text += kDigits[*byte >> 4];
    text += kDigits[*byte & 0xF];
  }
  return text;
}

MinisignPublicKey parse_minisign_public_key(std::string_view base64_file) {
  require_sodium();
  auto file = from_base64(base64_file, "the updater's public key");
  // These lines point into file, which has to stay alive until the key line is decoded.
  auto lines = lines_of(std::string_view(reinterpret_cast<const char*>(file.data()), file.size()));
  if (lines.size() < 2 || !lines[0].starts_with(kUntrustedPrefix))
    throw SignatureError("the updater's public key is not a minisign public key");
  auto bytes = from_base64(lines[1], "the updater's public key line");
  if (bytes.size() != 42 || bytes[0] != 'E' || bytes[1] != 'd')
    throw SignatureError("the updater's public key is not an Ed25519 minisign key");
  MinisignPublicKey key;
  copy_into(key.key_id, bytes, 2);
  copy_into(key.key, bytes, 10);
  return key;
}

MinisignSignature parse_minisign_signature(std::string_view text) {
  require_sodium();
  auto lines = lines_of(text);
  if (lines.size() < 4 || !lines[0].starts_with(kUntrustedPrefix) || !lines[2].starts_with(kTrustedPrefix))
    throw SignatureError("the release signature is not a minisign signature");
  auto bytes = from_base64(lines[1], "the release signature");
  if (bytes.size() != 74 || bytes[0] != 'E' || (bytes[1] != 'D' && bytes[1] != 'd'))
    throw SignatureError("the release signature uses an unknown algorithm");
  auto global = from_base64(lines[3], "the release signature's global signature");
  if (global.size() != 64) throw SignatureError("the release signature's global signature has the wrong length");
  MinisignSignature signature;
  signature.prehashed = bytes[1] == 'D';
  copy_into(signature.key_id, bytes, 2);
  copy_into(signature.signature, bytes, 10);
  // The prefix is dropped because the global signature covers only the comment text after it.
  signature.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
  copy_into(signature.global_signature, global, 0);
  return signature;
}

void verify_minisign(const MinisignPublicKey& key, const MinisignSignature& signature,
                     const std::filesystem::path& file) {
  require_sodium();
  // The id is only a label, compared first for a clearer message; the Ed25519 checks below tie the
  // file to the key.
  if (signature.key_id != key.key_id)
    throw SignatureError("the release was signed with another key (key id " + key_id_text(signature.key_id) +
                         ", expected " + key_id_text(key.key_id) + ")");
  bool file_signed = false;
  if (signature.prehashed) {
    auto digest = blake2b_512_of(file);
    file_signed = signature_holds(signature.signature, digest.data(), digest.size(), key);
  } else {
    auto bytes = contents_of(file);
    file_signed = signature_holds(signature.signature, bytes.data(), bytes.size(), key);
  }
  if (!file_signed) throw SignatureError("the release file does not match its signature");

  // The global signature covers the 64 signature bytes followed directly by the trusted comment,
  // so the message is rebuilt in that order. A comment moved over from another signature fails
  // here.
  std::vector<std::uint8_t> signed_comment(signature.signature.begin(), signature.signature.end());
  signed_comment.insert(signed_comment.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
  if (!signature_holds(signature.global_signature, signed_comment.data(), signed_comment.size(), key))
    throw SignatureError("the release signature's trusted comment does not match its global signature");
}

}  // namespace brv
