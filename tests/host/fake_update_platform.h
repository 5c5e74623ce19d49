/*
 * Plays the platform side of an update for tests: the public fields set beforehand decide how each
 * step ends, and the recording fields show afterwards what was asked and in which order. The
 * updater it hands out writes to the same `steps` list as the restart.
 */
#pragma once
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/update_command.h"

namespace brv::testing {

// Stands for the process being replaced: the real restart never returns.
struct Restarted {};

// Plays the updater, the message dialogs and the restart, and records what was asked of them.
class FakeUpdatePlatform final : public UpdatePlatform {
 public:
  // When one of these errors is set, its step throws it as a std::runtime_error.
  std::optional<std::string> updater_error;
  std::optional<std::string> check_error;
  std::optional<ReleaseOffer> offer;
  std::optional<std::string> install_error;
  std::optional<std::string> restart_error;
  bool accept = false;

  int updaters = 0;
  std::vector<UpdatePrompt> prompts;
  std::vector<UpdateFailureNotice> notices;
  // Entries are added before a step can throw, so a failed step is listed too.
  std::vector<std::string> steps;

  std::unique_ptr<UpdateService> updater() override {
    ++updaters;
    if (updater_error) throw std::runtime_error(*updater_error);
    // The service refers back to this object and must not outlive it.
    return std::make_unique<Service>(*this);
  }
  bool confirm(const UpdatePrompt& prompt) override {
    prompts.push_back(prompt);
    return accept;
  }
  void report_failure(const UpdateFailureNotice& notice) override { notices.push_back(notice); }
  void restart() override {
    steps.push_back("restart");
    if (restart_error) throw std::runtime_error(*restart_error);
    // Restarted is no std::exception, so a handler for those does not mistake it for a failed
    // restart.
    throw Restarted{};
  }

 private:
  struct Service final : UpdateService {
    explicit Service(FakeUpdatePlatform& platform) : platform(platform) {}
    std::optional<ReleaseOffer> check() override {
      platform.steps.push_back("check");
      if (platform.check_error) throw std::runtime_error(*platform.check_error);
      return platform.offer;
    }
    void download_and_install(const ReleaseOffer& offer) override {
      platform.steps.push_back("install " + offer.version);
      if (platform.install_error) throw std::runtime_error(*platform.install_error);
    }
    FakeUpdatePlatform& platform;
  };
};

}  // namespace brv::testing
