#include "asset_encoding.h"

#include <brotli/encode.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace brv {
namespace {

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& file) {
  std::ifstream in{file, std::ios::binary};
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return {std::istreambuf_iterator<char>{in}, std::istreambuf_iterator<char>{}};
}

std::vector<std::uint8_t> compress_at(int quality, const std::vector<std::uint8_t>& bytes,
                                      const std::filesystem::path& file) {
  std::vector<std::uint8_t> stream(BrotliEncoderMaxCompressedSize(bytes.size()));
  std::size_t stream_size = stream.size();
  if (stream.empty() || !BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                                               bytes.size(), bytes.data(), &stream_size, stream.data()))
    throw std::runtime_error("brotli could not compress " + file.string());
  stream.resize(stream_size);
  return stream;
}

// The highest quality, since every request decompresses again; but content that is compressed
// already (the WOFF2 font, PNG images) would take seconds to gain nothing, so a quick pass that
// saves under 1% is kept: it stores such content as plain blocks, which also decode fastest.
std::vector<std::uint8_t> compress(const std::vector<std::uint8_t>& bytes,
                                   const std::filesystem::path& file) {
  std::vector<std::uint8_t> quick = compress_at(9, bytes, file);
  if (quick.size() * 100 >= bytes.size() * 99) return quick;
  return compress_at(BROTLI_MAX_QUALITY, bytes, file);
}

// Runs job(0) ... job(count - 1) on all cores; the first failure is rethrown once all stop.
void for_each_in_parallel(std::size_t count, const std::function<void(std::size_t)>& job) {
  if (count == 0) return;
  std::atomic<std::size_t> next{0};
  std::mutex failure_mutex;
  std::exception_ptr failure;
  const auto work = [&] {
    for (std::size_t i = next++; i < count; i = next++) {
      try {
        job(i);
      } catch (...) {
        const std::lock_guard lock{failure_mutex};
        if (!failure) failure = std::current_exception();
      }
    }
  };
  {
    std::vector<std::jthread> workers;
    const std::size_t worker_count = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, count);
    for (std::size_t i = 0; i < worker_count; ++i) workers.emplace_back(work);
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

std::vector<std::vector<std::uint8_t>> encode_files(std::span<const ManifestEntry> files,
                                                    AssetEncoding encoding) {
  std::vector<std::vector<std::uint8_t>> encoded(files.size());
  for_each_in_parallel(files.size(), [&](std::size_t i) {
    std::vector<std::uint8_t> bytes = read_bytes(files[i].file);
    encoded[i] = encoding == AssetEncoding::brotli ? compress(bytes, files[i].file) : std::move(bytes);
  });
  return encoded;
}

}  // namespace brv
