/*
 * Wraps the Gutenprint C library in one process-wide object. It points the library at the bundled
 * data, initialises it and copies the model list once, then describes drivers and runs print jobs,
 * holding the mutex that construction also takes. A job fills library variables from JobSettings,
 * sizes the image to the printable area, verifies it, and runs stp_start_job, stp_print and
 * stp_end_job. Its image's callbacks forward to the GutenprintJobClient for size, rows, output
 * bytes and error messages.
 */
#include "printing/drivers/GutenprintLibrary.h"

#include <gutenprint/gutenprint.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Utf8.h"

namespace quorlane {
namespace {

// Longest library message kept; the library's own messages are one line.
constexpr size_t kMaxMessageBytes = 1024;

// The library's calls answer 1 on success; stp_print answers 2 when a row
// aborted the page, which is no success either.
constexpr int kLibraryOk = 1;

std::string text(const char* s) { return s ? std::string(s) : std::string(); }

// One message from the library's error output, which hands over bytes that
// are not terminated: bounded (cut before a partial UTF-8 character) and
// without its trailing line break.
std::string messageText(const char* buffer, size_t bytes) {
  if (!buffer) return {};
  size_t length = utf8CutLength(std::string_view(buffer, bytes), kMaxMessageBytes);
  // Trailing line breaks and spaces are stripped, so "no ink\r\n" becomes "no ink"; a message of
  // only whitespace becomes empty and is logged but not forwarded.
  while (length > 0 && (buffer[length - 1] == '\n' || buffer[length - 1] == '\r' || buffer[length - 1] == ' ')) {
    --length;
  }
  return std::string(buffer, length);
}

struct VarsDeleter {
  void operator()(stp_vars_t* vars) const { stp_vars_destroy(vars); }
};
using Vars = std::unique_ptr<stp_vars_t, VarsDeleter>;

// A string-list parameter of `vars` as (name, text) choices; empty for any
// other kind of parameter.
std::vector<GutenprintLibrary::Choice> describeChoices(const stp_vars_t* vars, const char* parameter) {
  std::vector<GutenprintLibrary::Choice> choices;
  stp_parameter_t description;
  // The description is destroyed after every describe, including for parameters that are not
  // string lists.
  stp_describe_parameter(vars, parameter, &description);
  if (description.p_type == STP_PARAMETER_TYPE_STRING_LIST && description.bounds.str) {
    size_t count = stp_string_list_count(description.bounds.str);
    for (size_t i = 0; i < count; ++i) {
      const stp_param_string_t* choice = stp_string_list_param(description.bounds.str, i);
      if (choice) choices.push_back({text(choice->name), text(choice->text)});
    }
  }
  stp_parameter_description_destroy(&description);
  return choices;
}

// rep holds the client that print received by reference; the job ends before print returns.
GutenprintJobClient& clientOf(stp_image_t* image) { return *static_cast<GutenprintJobClient*>(image->rep); }

void noop(stp_image_t*) {}
int imageWidth(stp_image_t* image) { return clientOf(image).imageWidth(); }
int imageHeight(stp_image_t* image) { return clientOf(image).imageHeight(); }
stp_image_status_t imageRow(stp_image_t* image, unsigned char* data, size_t byteLimit, int row) {
  // A refused row aborts the page, so stp_print does not answer success and print reports Failed.
  return clientOf(image).fillRow(data, byteLimit, row) ? STP_IMAGE_STATUS_OK : STP_IMAGE_STATUS_ABORT;
}
const char* appName(stp_image_t*) { return "Print"; }

void jobOutput(void* data, const char* buffer, size_t bytes) {
  if (data && buffer && bytes > 0) static_cast<GutenprintJobClient*>(data)->output(buffer, bytes);
}
void jobError(void* data, const char* buffer, size_t bytes) {
  std::string message = messageText(buffer, bytes);
  QLOG_INFO("Gutenprint errfunc {}", message);
  if (data && !message.empty()) static_cast<GutenprintJobClient*>(data)->libraryError(message);
}

}  // namespace

GutenprintLibrary& GutenprintLibrary::shared() {
  // Built on the first call; concurrent first callers wait for that construction.
  static GutenprintLibrary* library = new GutenprintLibrary();  // lives for the whole run
  return *library;
}

GutenprintLibrary::GutenprintLibrary() {
  std::error_code ec;
  std::filesystem::path data = Paths::resource("xml");
  // Set before stp_init so the library finds its data in the bundle; without that folder the
  // library's own default location applies.
  if (std::filesystem::is_directory(data, ec)) setenv("STP_DATA_PATH", data.c_str(), 1);

  std::lock_guard<std::mutex> lock(mutex_);
  stp_init();
  int count = stp_printer_model_count();
  // hasDriver reads this list without taking the mutex; nothing writes it after construction.
  models_.reserve(count > 0 ? count : 0);
  for (int i = 0; i < count; ++i) {
    const stp_printer_t* printer = stp_get_printer_by_index(i);
    if (printer) models_.push_back({text(stp_printer_get_long_name(printer)), text(stp_printer_get_driver(printer))});
  }
}

bool GutenprintLibrary::hasDriver(const std::string& driver) const {
  for (const Model& model : models_) {
    if (model.driver == driver) return true;
  }
  return false;
}

std::optional<GutenprintLibrary::DriverDescription> GutenprintLibrary::describe(const std::string& driver) {
  std::lock_guard<std::mutex> lock(mutex_);
  const stp_printer_t* printer = stp_get_printer_by_driver(driver.c_str());
  if (!printer) return std::nullopt;
  const stp_vars_t* defaults = stp_printer_get_defaults(printer);

  DriverDescription description;
  // Only page sizes the library can describe become papers, with their width and height kept in
  // points.
  for (const Choice& choice : describeChoices(defaults, "PageSize")) {
    const stp_papersize_t* paper = stp_describe_papersize(defaults, choice.name.c_str());
    if (paper) description.papers.push_back({text(paper->name), text(paper->text), paper->width, paper->height});
  }
  description.trays = describeChoices(defaults, "InputSlot");
  description.printingModes = describeChoices(defaults, "PrintingMode");
  description.qualities = describeChoices(defaults, "Quality");
  return description;
}

GutenprintLibrary::JobResult GutenprintLibrary::print(const JobSettings& settings, GutenprintJobClient& client) {
  std::lock_guard<std::mutex> lock(mutex_);
  const stp_printer_t* printer = stp_get_printer_by_driver(settings.driver.c_str());
  if (!printer) return JobResult::UnknownDriver;

  Vars vars(stp_vars_create());
  stp_set_outfunc(vars.get(), jobOutput);
  stp_set_outdata(vars.get(), &client);
  stp_set_errfunc(vars.get(), jobError);
  stp_set_errdata(vars.get(), &client);
  // Printer defaults come first, so each setting below replaces one default; the explicit width
  // and height are set after PageSize.
  stp_set_printer_defaults(vars.get(), printer);

  if (settings.pageSize) stp_set_string_parameter(vars.get(), "PageSize", settings.pageSize->c_str());
  if (settings.pageWidth) stp_set_page_width(vars.get(), *settings.pageWidth);
  if (settings.pageHeight) stp_set_page_height(vars.get(), *settings.pageHeight);
  stp_set_string_parameter(vars.get(), "PrintingMode", settings.printingMode.c_str());
  stp_set_string_parameter(vars.get(), "InputImageType", settings.inputImageType.c_str());
  if (settings.quality) stp_set_string_parameter(vars.get(), "Quality", settings.quality->c_str());

  // The image fills the printable part of the page.
  stp_dimension_t left = 0, right = 0, bottom = 0, top = 0;
  stp_get_imageable_area(vars.get(), &left, &right, &bottom, &top);
  // A driver without a page size reports a point or nothing: the page would
  // be scaled away and a blank sheet reported as printed.
  if (right - left <= 1 || bottom - top <= 1) {
    QLOG_INFO("no printable area: {} x {} points", right - left, bottom - top);
    return JobResult::NoPrintableArea;
  }
  stp_set_left(vars.get(), left);
  stp_set_top(vars.get(), top);
  stp_set_width(vars.get(), right - left);
  stp_set_height(vars.get(), bottom - top);

  // Verification follows the image area so it checks the final geometry; a failure returns before
  // the job starts, so the client receives no bytes.
  if (stp_verify(vars.get()) != kLibraryOk) {
    QLOG_INFO("stp_verify failed");
    return JobResult::NotVerified;
  }

  stp_image_t image{};
  image.init = noop;
  image.reset = noop;
  image.width = imageWidth;
  image.height = imageHeight;
  image.get_row = imageRow;
  image.get_appname = appName;
  image.conclude = noop;
  image.rep = &client;

  bool printed = false;
  // stp_end_job runs only after a successful start; a failed start, or a print answer other than 1
  // (including 2 for an aborted row), gives Failed.
  if (stp_start_job(vars.get(), &image) == kLibraryOk) {
    printed = stp_print(vars.get(), &image) == kLibraryOk;
    stp_end_job(vars.get(), &image);
  }
  if (!printed) QLOG_INFO("stp_print failed");
  return printed ? JobResult::Printed : JobResult::Failed;
}

}  // namespace quorlane
