#pragma once

#include <functional>

#include "transfer/ui_executor.h"

namespace telvano {

// A UI thread that is the worker's own: runOnUi and postToUi run the task at
// once, for tests whose one thread plays both.
class InlineUiExecutor final : public UiExecutor {
 public:
  void runOnUi(const std::function<void()>& task) override {
    if (!dropping_) task();
  }
  void postToUi(std::function<void()> task) override { task(); }
  void setDropping(bool on) override { dropping_ = on; }
  bool isDropping() override { return dropping_; }

 private:
  bool dropping_ = false;
};

}  // namespace telvano
