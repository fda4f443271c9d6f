// The web engine and the office converter: a five-page HTML document printed
// to PDF by a web view that stays open, one page of a web page cut from
// snapshots, and a .docx converted with a reused office profile; beside them,
// what a user would otherwise run by hand: the engine's one-shot
// --print-to-pdf and `soffice --convert-to pdf` from its start-up script.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/graphics/BitmapContext.h"
#include "platform/web/OfficeConverter.h"
#include "platform/web/WebView.h"
#include "printing/providers/WebPageProvider.h"
#include "WholeProgram.h"
#include "support/WebEngine.h"

namespace {

using namespace quorlane;
namespace fs = std::filesystem;

// Five A4 pages of text.
std::string fivePages() {
  std::string html = "<html><body style='font:12pt serif'>";
  for (int i = 0; i < 5; ++i) {
    html += "<div style='page-break-after:always'><h1>Page " + std::to_string(i + 1) + "</h1>";
    for (int p = 0; p < 12; ++p) html += "<p>" + std::string(400, 'x') + "</p>";
    html += "</div>";
  }
  return html + "</body></html>";
}

// A letter of twenty paragraphs as a flat office document.
std::string letter() {
  std::string body;
  for (int p = 0; p < 20; ++p) body += "<text:p>" + std::string(300, 'x') + "</text:p>";
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document "
         "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
         "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\" "
         "office:mimetype=\"application/vnd.oasis.opendocument.text\"><office:body><office:text>" +
         body + "</office:text></office:body></office:document>";
}

struct Inputs {
  fs::path folder = fs::temp_directory_path() / ("quorlane-web-bench-" + std::to_string(::getpid()));
  fs::path html;
  fs::path docx;
  ~Inputs() {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  Inputs() {
    fs::create_directories(folder);
    html = folder / "five.html";
    std::ofstream(html) << fivePages();
    std::ofstream(folder / "letter.fodt") << letter();
    bool done = false;
    auto converter = web::OfficeConverter::convert(folder / "letter.fodt", "fodt", folder, [&](const web::OfficeConverter::Result& r) {
                                                     docx = r.output;
                                                     done = true;
                                                   }, "docx:MS Word 2007 XML");
    test::spinUntil([&] { return done; }, 180);
  }
};

Inputs& inputs() {
  static Inputs made;
  return made;
}

std::shared_ptr<web::WebView> loadedView(const std::string& html, ui::Size size) {
  struct Loaded : web::WebViewDelegate {
    bool done = false;
    void webViewDidFinishLoad(web::WebView&) override { done = true; }
  };
  auto loaded = std::make_shared<Loaded>();
  auto view = std::make_shared<web::WebView>(ui::Rect{{0, 0}, size});
  view->setDelegate(loaded);
  view->loadHTMLString(html, "http://bench.test/");
  test::spinUntil([&] { return loaded->done; });
  return view;
}

void BM_WebViewPrintsFivePages(benchmark::State& state) {
  auto view = loadedView(fivePages(), {595, 842});
  for (auto _ : state) {
    auto pdf = view->printToPDF(web::PdfPrintOptions{595, 842, 15, 0, 15, 0});
    benchmark::DoNotOptimize(pdf.data());
  }
}
BENCHMARK(BM_WebViewPrintsFivePages)->Unit(benchmark::kMillisecond);

void BM_EngineOneShotPrintsFivePages(benchmark::State& state) {
  const fs::path out = inputs().folder / "one-shot.pdf";
  for (auto _ : state) bench::engineOneShotPdf("file://" + inputs().html.string(), out);
}
BENCHMARK(BM_EngineOneShotPrintsFivePages)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_WebPageProviderRendersOnePage(benchmark::State& state) {
  auto view = loadedView(fivePages(), {320, 480});
  WebPageProvider provider;
  provider.setWebView(view);
  provider.start();
  const gfx::Rect rect{0, 0, 2480, 3508};
  provider.pageCountInRect(rect);
  for (auto _ : state) {
    auto context = gfx::BitmapContext::create({2480, 3508});
    provider.preparePage(1, [] {});
    provider.drawPreparedPageInRect(*context, rect);
  }
  provider.finish();
}
BENCHMARK(BM_WebPageProviderRendersOnePage)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OfficeConverterDocx(benchmark::State& state) {
  for (auto _ : state) {
    bool done = false;
    auto converter = web::OfficeConverter::convert(inputs().docx, "docx", inputs().folder / "out",
                                                   [&](const web::OfficeConverter::Result&) { done = true; });
    test::spinUntil([&] { return done; }, 180);
  }
}
BENCHMARK(BM_OfficeConverterDocx)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SofficeScriptDocx(benchmark::State& state) {
  for (auto _ : state) {
    // A fresh profile each time, as a single command from the shell has.
    const fs::path profile = inputs().folder / "soffice-profile";
    std::error_code ignored;
    fs::remove_all(profile, ignored);
    bench::runProgram({"/usr/bin/soffice", "-env:UserInstallation=file://" + profile.string(), "--headless",
         "--convert-to", "pdf", "--outdir", (inputs().folder / "script").string(), inputs().docx.string()});
  }
}
BENCHMARK(BM_SofficeScriptDocx)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
