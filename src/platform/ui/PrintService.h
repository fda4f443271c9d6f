#pragma once
// Hands PDF documents to the machine's print service by running its
// submission command without a shell: "lp", or the executable that
// QUORLANE_PRINT_COMMAND names, with each option a separate argument.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorlane::ui {

class PrintService {
 public:
  struct Job {
    std::string name;
    // A standard media name; empty leaves the paper to the service.
    std::string media;
    bool landscape = false;
    bool color = true;
  };
  // Runs on the main thread with none when every document was accepted,
  // else with what went wrong.
  using Completion = std::function<void(std::optional<std::string> error)>;

  static constexpr const char* kCommandVariable = "QUORLANE_PRINT_COMMAND";

  // Submits the documents one after another on a worker thread, each from a
  // private temporary file that is removed afterwards; stops at the first
  // one the service refuses.
  static void submit(Job job, std::vector<std::vector<uint8_t>> documents, Completion completion);

 private:
  static std::string command();
  // The command's argument vector for one document file, command first.
  static std::vector<std::string> arguments(const Job& job, const std::string& file);
  static std::optional<std::string> submitOne(const Job& job, const std::vector<uint8_t>& document);
};

}  // namespace quorlane::ui
