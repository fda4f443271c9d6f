#include "connectivity/senders/IppJobSender.h"

#include <fmt/format.h>

#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TextCase.h"
#include "printing/model/HXPrinter.h"

namespace quorlane {

std::shared_ptr<IppJobSender> IppJobSender::sharedInstance() {
  static const std::shared_ptr<IppJobSender> instance(new IppJobSender());
  return instance;
}

IppJobSender::IppJobSender() : IppJobSender(std::make_shared<IPPConnection>()) {}

IppJobSender::IppJobSender(std::shared_ptr<IPPConnection> connection)
    : SpoolJobSender(connection), ippConnection_(std::move(connection)) {}

void IppJobSender::openConnection(std::function<void()> opened) {
  auto current = printer();
  setConnection(ippConnection_);
  if (!current) {
    dispatch::main(std::move(opened));
    return;
  }
  const std::string address = current->address().value_or("") + "/" + current->resourcePath().value_or("");
  ippConnection_->setCurrentPrinterAddress(address);
  // A printer that takes none of what the driver writes would refuse the
  // whole job after every page was converted: it is asked first. A printer
  // that does not say goes ahead.
  auto self = std::static_pointer_cast<IppJobSender>(shared_from_this());
  pendingOpen_ = std::move(opened);
  ippConnection_->askDocumentFormats(
      address, [self, current](IPPConnection::Formats formats, std::optional<std::string> failure) {
        auto next = std::exchange(self->pendingOpen_, nullptr);
        if (!next) return;  // stopped meanwhile
        if (failure) {
          self->setError(*failure);
        } else if (formats) {
          if (auto refusal = formatRefusal(*current, *formats)) self->setError(*refusal);
        }
        next();
      });
}

void IppJobSender::interruptTransfer() {
  if (auto next = std::exchange(pendingOpen_, nullptr)) {
    ippConnection_->close();  // the question ends unanswered
    next();                   // and the stopped job ends with it
    return;
  }
  // A printer that has taken the whole job prints it whatever becomes of the
  // connection: the job ends once the printer's answer names it and it is
  // cancelled there.
  if (ippConnection_->cancelOnceAnswered()) return;
  SpoolJobSender::interruptTransfer();
}

std::optional<std::string> IppJobSender::formatRefusal(const HXPrinter& printer,
                                                       const std::vector<std::string>& formats) {
  // What the driver libraries write is printer language, never one of these
  // but PostScript, which the PostScript models of the Gutenprint library write.
  static const std::vector<std::pair<std::string_view, std::string_view>> kDocumentFormats = {
      {"application/pdf", "PDF"},          {"image/pwg-raster", "PWG raster"}, {"image/urf", "Apple raster"},
      {"application/postscript", "PostScript"}, {"image/jpeg", "JPEG"},       {"image/png", "PNG"},
      {"image/tiff", "TIFF"},              {"text/plain", "plain text"},     {"application/oxps", "XPS"},
  };
  const auto driver = printer.selectedDriver();
  const bool pcl = HXPrinter::driverLibrary(driver) == HXPrinter::kLibraryHplip;
  const bool postScript = HXPrinter::driverLibrary(driver) == HXPrinter::kLibraryGutenprint &&
                          HXPrinter::driverCode(driver).value_or("").starts_with("ps");
  std::vector<std::string> names;
  for (const auto& format : formats) {
    const std::string type = lowercase(format);
    if (pcl && type == "application/vnd.hp-pcl") return std::nullopt;
    if (postScript && type == "application/postscript") return std::nullopt;
    // "Any format" means the printer guesses from the first bytes, which
    // tells documents apart but no printer language.
    if (type == "application/octet-stream") continue;
    auto known = std::find_if(kDocumentFormats.begin(), kDocumentFormats.end(),
                              [&](const auto& entry) { return entry.first == type; });
    // Another printer language may be the one the driver writes.
    if (known == kDocumentFormats.end()) {
      if (!pcl) return std::nullopt;
      names.push_back(format);
    } else {
      names.push_back(std::string(known->second));
    }
  }
  if (names.empty()) return std::nullopt;
  std::string list = names.front();
  for (size_t i = 1; i < names.size(); ++i) list += (i + 1 == names.size() ? " and " : ", ") + names[i];
  return fmt::format("\"{}\" takes only {} documents, not the {} this program sends to it.",
                     printer.title().value_or(printer.address().value_or("The printer")), list,
                     pcl ? "HP PCL" : "printer language");
}

}  // namespace quorlane
