// The estimator's calls for the worker script, as plain C functions over one session per
// detection. Blocks reach the estimator through the session's fixed chunk buffer, so the
// runtime's memory stays the same whatever the block size.
#include <emscripten/emscripten.h>

#include <array>
#include <span>
#include <string>

#include "key_finder_interface.h"
#include "stream_format.h"

namespace {

constexpr int kChunkSamples = 1 << 16;

struct Session {
  brv::keyfinder::KeyFinderInterface finder;
  std::array<float, kChunkSamples> chunk;
  std::string key;
};

}  // namespace

extern "C" {

// Why the format is refused, as text; empty when it is accepted.
EMSCRIPTEN_KEEPALIVE const char* brv_keyfinder_format_problem(int sample_rate, int channels) {
  static std::string problem;
  problem = brv::keyfinder::stream_format_problem(sample_rate, channels);
  return problem.c_str();
}

// A new detection, or null when the format is refused.
EMSCRIPTEN_KEEPALIVE Session* brv_keyfinder_create(int sample_rate, int channels) {
  if (!brv::keyfinder::stream_format_problem(sample_rate, channels).empty()) return nullptr;
  auto* session = new Session;
  session->finder.initialize(sample_rate, channels);
  return session;
}

EMSCRIPTEN_KEEPALIVE int brv_keyfinder_chunk_capacity() { return kChunkSamples; }

EMSCRIPTEN_KEEPALIVE float* brv_keyfinder_chunk(Session* session) { return session->chunk.data(); }

// Feeds the first `count` samples of the chunk (at most its capacity).
EMSCRIPTEN_KEEPALIVE void brv_keyfinder_feed(Session* session, int count) {
  session->finder.feedAudioData(std::span(session->chunk).first(count));
}

// The key name, NUL-terminated, valid until the session is released.
EMSCRIPTEN_KEEPALIVE const char* brv_keyfinder_detect(Session* session) {
  session->key = session->finder.finalDetection();
  return session->key.c_str();
}

EMSCRIPTEN_KEEPALIVE void brv_keyfinder_release(Session* session) { delete session; }

}  // extern "C"
