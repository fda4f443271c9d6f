#pragma once
// The share request the extension serves: its input items and how it ends.
// Ending the request ends the program with the outcome's exit status.

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "extension/ItemProvider.h"

namespace quorlane {

class ExtensionContext {
 public:
  enum class Outcome { Completed, Cancelled };
  // Exit statuses of qfpext.
  static constexpr int kExitCompleted = 0;
  static constexpr int kExitCancelled = 3;

  explicit ExtensionContext(std::vector<ExtensionItem> inputItems) : inputItems_(std::move(inputItems)) {}

  const std::vector<ExtensionItem>& inputItems() const { return inputItems_; }
  // The Done screen ends the request normally; Cancel and Close end it with nothing shared.
  void completeRequestReturningItems();
  void cancelRequest();
  // A failure nobody can be shown ends the request as cancelled, keeping its text.
  void failRequest(std::string failure);
  std::string failure() const;

  // Called once, with the outcome, when the request ends.
  void setCompletionHandler(std::function<void(Outcome)> handler) { handler_ = std::move(handler); }
  std::optional<Outcome> outcome() const;
  static int exitStatus(Outcome outcome) { return outcome == Outcome::Completed ? kExitCompleted : kExitCancelled; }

 private:
  void finish(Outcome outcome, std::string failure = {});

  std::vector<ExtensionItem> inputItems_;
  std::function<void(Outcome)> handler_;
  mutable std::mutex mutex_;
  std::optional<Outcome> outcome_;
  std::string failure_;
};

}  // namespace quorlane
