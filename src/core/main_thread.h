#pragma once
#include <functional>

namespace brv {

// The platform's event loop thread. Everything that touches the window or the web view
// runs there; other threads hand such work over with post().
class MainThread {
 public:
  virtual ~MainThread() = default;
  virtual void post(std::function<void()> task) = 0;
};

}  // namespace brv
