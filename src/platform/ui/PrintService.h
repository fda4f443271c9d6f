#pragma once
// The machine's print service, reached through libcups: the destinations it
// offers (the queues of a print server and the IPP printers announced on
// the local network, without needing a print server), the media each one
// takes, and job submission of PDF documents to a destination. A printer
// URI in QUORLANE_PRINTER_URI ("ipp://host:port/ipp/print") is offered as a
// destination of its own, first.
//
// Every call but submit() blocks for up to a few seconds: the dialog calls
// them on a worker, so the window keeps answering. A request to a printer
// ends once no byte has moved on its connection for the HTTP idle limit
// (the setting "QUORLANE_HTTP_IDLE_SECONDS"), counted by what the printer
// acknowledges, so a slow printer has as long as it reads; only the answer
// to a document the printer has whole is waited for while the printer is
// there, which probes of its connection check within about that limit.
// A job's connection ends in a reset, also when the program dies, unless
// the job ends in order, so a printer never prints a cut document.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/PrintPaper.h"
#include "platform/ui/PrintingItem.h"

struct cups_dest_s;

namespace quorlane::ui {

class PrintService {
 public:
  struct Destination {
    // The name a user picks it by.
    std::string name;
    bool isDefault = false;
    // The service's own description of it.
    std::shared_ptr<cups_dest_s> dest;
  };
  struct Job {
    std::string name;
    // A standard media name; empty leaves the paper to the printer.
    std::string media;
    bool landscape = false;
    bool color = true;
  };
  // How a submission ended: cancelled, with what went wrong, or, once every
  // document was accepted, whether the printer also said each job has
  // printed (a printer that does not say leaves it false). `unconfirmed`:
  // the printer took the whole of a document but never answered for it
  // (it went away, or a Cancel could not withdraw the job), so it may
  // still print it; no failure.
  struct Outcome {
    std::optional<std::string> error;
    bool printed = false;
    bool cancelled = false;
    bool unconfirmed = false;
  };
  // A submission under way. Once cancelled it asks the printer nothing more
  // and makes no job: the only requests left withdraw a job the printer had
  // made but not yet answered for, which would otherwise wait there and
  // hold every later job off as busy. A job the printer accepted stays
  // with it.
  //
  // Once the printer has acknowledged every byte of a document, its end
  // included, the job is at the printer: its silence is no failure, and
  // the submission waits for its answer for as long as the printer's end
  // of the connection is there. A Cancel then withdraws the job by its
  // number and asks the printer how the job stands; the completion tells
  // how that ended.
  class Submission {
   public:
    // Any thread; wakes the submission from its waits at once.
    void cancel();
    bool cancelled() const;
    // Sleeps for `wait`; false, at once, when cancelled before or meanwhile.
    bool pause(std::chrono::milliseconds wait);
    // Any thread: the printer has the whole document and its answer is
    // awaited.
    bool atPrinter() const { return atPrinter_; }
    void setAtPrinter(bool at) { atPrinter_ = at; }

   private:
    mutable std::mutex mutex_;
    std::condition_variable woken_;
    bool cancelled_ = false;
    std::atomic<bool> atPrinter_{false};
  };
  // Runs on the main thread.
  using Completion = std::function<void(const Outcome& outcome)>;

  static constexpr const char* kPrinterUriVariable = "QUORLANE_PRINTER_URI";
  // How long the local network is browsed for printers.
  static constexpr int kBrowseMillis = 1500;
  // How long an accepted job is followed on the printer until it is done.
  static constexpr int kFollowSeconds = 120;

  // The URI printer, then the default destination, then the others by name.
  static std::vector<Destination> destinations();
  // The media keywords the destination lists, in its order, each with its
  // size; empty, with `error` set, when it cannot be asked.
  static std::vector<std::shared_ptr<PrintPaper>> media(const Destination& destination, std::string* error);
  // Submits the documents one after another on a worker thread, each as a
  // job of its own read from its file piece by piece, and follows each job
  // on the printer until it is done; stops at the first one the destination
  // refuses or stops taking, or when the answered submission is cancelled;
  // the completion then says so. A document the printer took whole but
  // never answered for ends the submission as unconfirmed. A job whose document the printer stopped
  // taking is withdrawn as a cancelled one is: its connection is reset and
  // the job cancelled there, so the printer prints none of it.
  static std::shared_ptr<Submission> submit(Destination destination, Job job, PrintingItems documents,
                                            Completion completion);

 private:
  static Outcome submitOne(const Destination& destination, const Job& job, const PrintingItem& document,
                           Submission& submission);
};

}  // namespace quorlane::ui
