// PCL raster output: an A4 page from an RGB raster in memory to PCL bytes in
// memory, at 300 and 600 dpi, monochrome and colour. The same page also goes
// through Ghostscript's LaserJet devices (ljet4 for monochrome, cljet5 for
// colour) from a PDF that holds exactly these pixels; their rows carry the
// ratios against our kit from the same run: time_vs_kit and bytes_vs_kit
// (below 1 means Ghostscript is faster or smaller). Gutenprint's generic PCL
// 5e driver ("pcl-g_5e") gets the same rows through its image callbacks and
// carries the same ratios. cljet5 halftones colour
// into three one-bit planes on the host and prints at 300 dpi only; our kit
// sends 24-bit rows and leaves colour halftoning to the printer.

#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <dlfcn.h>
#include <gutenprint/gutenprint.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/kits/hp/Job.h"
#include "platform/kits/hp/PrintContext.h"

namespace {

using namespace quorlane;

class MemoryServices : public apdk::SystemServices {
 public:
  std::vector<uint8_t> output;
  void displayPrinterStatus(int) override {}
  uint8_t* allocateMemory(uint32_t size) override { return static_cast<uint8_t*>(std::malloc(size)); }
  void freeMemory(uint8_t* memory) override { std::free(memory); }
  apdk::DriverError toDevice(const uint8_t* bytes, uint32_t* count) override {
    output.insert(output.end(), bytes, bytes + *count);
    *count = 0;
    return apdk::kNoError;
  }
  float power(float base, float exponent) override { return std::pow(base, exponent); }
};

// An A4 page as an office document prints it: a heading, paragraphs of text,
// a grey ramp, a photo-like colour block and a rule.
struct Page {
  int width, height;
  cairo_surface_t* surface;  // RGB24
  std::vector<uint8_t> rgb;
};

const Page& a4Page(int dpi) {
  static std::map<int, Page> pages;
  if (auto found = pages.find(dpi); found != pages.end()) return found->second;
  const int width = static_cast<int>(std::lround(210 / 25.4 * dpi));
  const int height = static_cast<int>(std::lround(297 / 25.4 * dpi));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, dpi / 72.0, dpi / 72.0);  // draw in points
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 20);
  cairo_move_to(cr, 56, 80);
  cairo_show_text(cr, "Quarterly report");
  cairo_select_font_face(cr, "DejaVu Serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 10);
  for (int line = 0; line < 24; ++line) {
    cairo_move_to(cr, 56, 110 + line * 13);
    cairo_show_text(cr, "The quick brown fox jumps over the lazy dog while the printer keeps its margins.");
  }
  cairo_pattern_t* ramp = cairo_pattern_create_linear(56, 0, 539, 0);
  cairo_pattern_add_color_stop_rgb(ramp, 0, 1, 1, 1);
  cairo_pattern_add_color_stop_rgb(ramp, 1, 0, 0, 0);
  cairo_set_source(cr, ramp);
  cairo_rectangle(cr, 56, 440, 483, 40);
  cairo_fill(cr);
  cairo_pattern_destroy(ramp);
  cairo_pattern_t* photo = cairo_pattern_create_radial(297, 620, 10, 297, 620, 200);
  cairo_pattern_add_color_stop_rgb(photo, 0, 1.0, 0.85, 0.3);
  cairo_pattern_add_color_stop_rgb(photo, 0.5, 0.2, 0.5, 0.8);
  cairo_pattern_add_color_stop_rgb(photo, 1, 0.1, 0.3, 0.1);
  cairo_set_source(cr, photo);
  cairo_rectangle(cr, 120, 510, 354, 220);
  cairo_fill(cr);
  cairo_pattern_destroy(photo);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 0.5);
  cairo_move_to(cr, 56, 760);
  cairo_line_to(cr, 539, 760);
  cairo_stroke(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);

  Page page{width, height, surface, std::vector<uint8_t>(size_t(width) * height * 3)};
  const uint8_t* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y) {
    const auto* in = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
    uint8_t* out = &page.rgb[size_t(y) * width * 3];
    for (int x = 0; x < width; ++x, out += 3) {
      out[0] = static_cast<uint8_t>(in[x] >> 16);
      out[1] = static_cast<uint8_t>(in[x] >> 8);
      out[2] = static_cast<uint8_t>(in[x]);
    }
  }
  return pages.emplace(dpi, std::move(page)).first->second;
}

// The page's pixels as the only content of an A4 PDF page.
std::filesystem::path pdfOfPage(int dpi) {
  const auto path = std::filesystem::temp_directory_path() / ("quorlane-bench-pcl-" + std::to_string(dpi) + ".pdf");
  if (std::filesystem::exists(path)) return path;
  const Page& page = a4Page(dpi);
  cairo_surface_t* pdf = cairo_pdf_surface_create(path.c_str(), 210 / 25.4 * 72, 297 / 25.4 * 72);
  cairo_t* cr = cairo_create(pdf);
  cairo_scale(cr, 72.0 / dpi, 72.0 / dpi);
  cairo_set_source_surface(cr, page.surface, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(pdf);
  return path;
}

struct Result {
  double seconds = 0;
  double bytes = 0;
};
std::map<std::pair<int, bool>, Result>& kitResults() {
  static std::map<std::pair<int, bool>, Result> results;
  return results;
}

void BM_KitA4(benchmark::State& state) {
  const int dpi = static_cast<int>(state.range(0));
  const bool color = state.range(1) != 0;
  const Page& page = a4Page(dpi);
  size_t bytes = 0;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    MemoryServices services;
    services.output.reserve(8 << 20);
    apdk::PrintContext context(services, static_cast<uint32_t>(page.width));
    context.selectDevice(color ? "HP Color LaserJet" : "HP LaserJet");
    context.setPaperSize(apdk::kA4, true);
    context.selectPrintMode(apdk::kQualityNormal, apdk::kMediaPlain, color ? apdk::kColorRgb : apdk::kColorGrey,
                            false);
    {
      apdk::Job job(context);
      for (int y = 0; y < page.height; ++y) job.sendRasters(&page.rgb[size_t(y) * page.width * 3]);
      job.newPage();
    }
    bytes = services.output.size();
    benchmark::DoNotOptimize(services.output.data());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["bytes_per_page"] = static_cast<double>(bytes);
  kitResults()[{dpi, color}] = {seconds / static_cast<double>(state.iterations()), static_cast<double>(bytes)};
}
BENCHMARK(BM_KitA4)
    ->ArgsProduct({{300, 600}, {0, 1}})
    ->ArgNames({"dpi", "color"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Ghostscript from the PDF of the same pixels to a PCL file, including its
// start-up: the way a print path would run it.
void BM_GhostscriptA4(benchmark::State& state) {
  const int dpi = static_cast<int>(state.range(0));
  const bool color = state.range(1) != 0;
  if (color && dpi != 300) {
    state.SkipWithError("cljet5 prints at 300 dpi only");
    return;
  }
  const auto pdf = pdfOfPage(dpi);
  const auto out = std::filesystem::temp_directory_path() / "quorlane-bench-pcl-gs.prn";
  const std::string command = std::string("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=") + (color ? "cljet5" : "ljet4") +
                              " -r" + std::to_string(dpi) + " -sOutputFile=" + out.string() + " " + pdf.string() +
                              " >/dev/null 2>&1";
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("gs failed");
      return;
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double bytes = static_cast<double>(std::filesystem::file_size(out));
  state.counters["bytes_per_page"] = bytes;
  state.SetLabel("a whole gs process (start-up, PDF rendering) against the kit encoding pixels in memory; "
                 "bench-job compares whole jobs");
  const auto kit = kitResults().find({dpi, color});
  if (kit != kitResults().end() && kit->second.seconds > 0) {
    state.counters["time_vs_kit"] = seconds / static_cast<double>(state.iterations()) / kit->second.seconds;
    state.counters["bytes_vs_kit"] = bytes / kit->second.bytes;
  }
}
BENCHMARK(BM_GhostscriptA4)
    ->ArgsProduct({{300, 600}, {0, 1}})
    ->ArgNames({"dpi", "color"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// Gutenprint, loaded when the bench starts so the bench links nothing more.
struct Gutenprint {
  decltype(&stp_init) init = nullptr;
  decltype(&stp_get_printer_by_driver) printerByDriver = nullptr;
  decltype(&stp_printer_get_defaults) printerDefaults = nullptr;
  decltype(&stp_vars_create_copy) copyVars = nullptr;
  decltype(&stp_vars_destroy) destroyVars = nullptr;
  decltype(&stp_set_printer_defaults) setPrinterDefaults = nullptr;
  decltype(&stp_set_outfunc) setOutfunc = nullptr;
  decltype(&stp_set_errfunc) setErrfunc = nullptr;
  decltype(&stp_set_outdata) setOutdata = nullptr;
  decltype(&stp_set_string_parameter) setString = nullptr;
  decltype(&stp_describe_parameter) describe = nullptr;
  decltype(&stp_parameter_description_destroy) destroyDescription = nullptr;
  decltype(&stp_string_list_count) listCount = nullptr;
  decltype(&stp_string_list_param) listParam = nullptr;
  decltype(&stp_get_media_size) mediaSize = nullptr;
  decltype(&stp_set_page_width) setPageWidth = nullptr;
  decltype(&stp_set_page_height) setPageHeight = nullptr;
  decltype(&stp_get_imageable_area) imageableArea = nullptr;
  decltype(&stp_set_left) setLeft = nullptr;
  decltype(&stp_set_top) setTop = nullptr;
  decltype(&stp_set_width) setWidth = nullptr;
  decltype(&stp_set_height) setHeight = nullptr;
  decltype(&stp_verify) verify = nullptr;
  decltype(&stp_start_job) startJob = nullptr;
  decltype(&stp_print) print = nullptr;
  decltype(&stp_end_job) endJob = nullptr;

  static const Gutenprint* shared() {
    static const Gutenprint* instance = [] {
      static Gutenprint g;
      void* library = dlopen("libgutenprint.so.9", RTLD_NOW | RTLD_GLOBAL);
      if (!library) return static_cast<const Gutenprint*>(nullptr);
      bool complete = true;
      auto bind = [&](auto& function, const char* name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
        complete &= function != nullptr;
      };
      bind(g.init, "stp_init");
      bind(g.printerByDriver, "stp_get_printer_by_driver");
      bind(g.printerDefaults, "stp_printer_get_defaults");
      bind(g.copyVars, "stp_vars_create_copy");
      bind(g.destroyVars, "stp_vars_destroy");
      bind(g.setPrinterDefaults, "stp_set_printer_defaults");
      bind(g.setOutfunc, "stp_set_outfunc");
      bind(g.setErrfunc, "stp_set_errfunc");
      bind(g.setOutdata, "stp_set_outdata");
      bind(g.setString, "stp_set_string_parameter");
      bind(g.describe, "stp_describe_parameter");
      bind(g.destroyDescription, "stp_parameter_description_destroy");
      bind(g.listCount, "stp_string_list_count");
      bind(g.listParam, "stp_string_list_param");
      bind(g.mediaSize, "stp_get_media_size");
      bind(g.setPageWidth, "stp_set_page_width");
      bind(g.setPageHeight, "stp_set_page_height");
      bind(g.imageableArea, "stp_get_imageable_area");
      bind(g.setLeft, "stp_set_left");
      bind(g.setTop, "stp_set_top");
      bind(g.setWidth, "stp_set_width");
      bind(g.setHeight, "stp_set_height");
      bind(g.verify, "stp_verify");
      bind(g.startJob, "stp_start_job");
      bind(g.print, "stp_print");
      bind(g.endJob, "stp_end_job");
      if (!complete) return static_cast<const Gutenprint*>(nullptr);
      g.init();
      return static_cast<const Gutenprint*>(&g);
    }();
    return instance;
  }

  // The first choice of a string-list parameter whose name contains `part`.
  std::string choice(const stp_vars_t* vars, const char* parameter, const std::string& part) const {
    stp_parameter_t description;
    describe(vars, parameter, &description);
    std::string found;
    if (description.p_type == STP_PARAMETER_TYPE_STRING_LIST && description.bounds.str) {
      for (size_t i = 0; i < listCount(description.bounds.str) && found.empty(); ++i) {
        const std::string name = listParam(description.bounds.str, i)->name;
        if (name.find(part) != std::string::npos) found = name;
      }
    }
    destroyDescription(&description);
    return found;
  }
};

struct RowImage {
  const Page* page;
  static Page& of(stp_image_t* image) { return *const_cast<Page*>(static_cast<RowImage*>(image->rep)->page); }
};

void BM_GutenprintA4(benchmark::State& state) {
  const int dpi = static_cast<int>(state.range(0));
  const Gutenprint* g = Gutenprint::shared();
  if (!g) {
    state.SkipWithError("libgutenprint.so.9 is not there");
    return;
  }
  const Page& page = a4Page(dpi);
  const stp_printer_t* printer = g->printerByDriver("pcl-g_5e");
  if (!printer) {
    state.SkipWithError("Gutenprint has no pcl-g_5e");
    return;
  }
  RowImage rep{&page};
  stp_image_t image{};
  image.width = [](stp_image_t* i) { return RowImage::of(i).width; };
  image.height = [](stp_image_t* i) { return RowImage::of(i).height; };
  image.get_row = [](stp_image_t* i, unsigned char* data, size_t limit, int row) {
    const Page& p = RowImage::of(i);
    std::memcpy(data, &p.rgb[size_t(row) * p.width * 3], std::min(limit, size_t(p.width) * 3));
    return STP_IMAGE_STATUS_OK;
  };
  image.get_appname = [](stp_image_t*) { return "bench-pcl"; };
  image.rep = &rep;
  std::vector<uint8_t> output;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    output.clear();
    stp_vars_t* vars = g->copyVars(g->printerDefaults(printer));
    g->setPrinterDefaults(vars, printer);
    g->setOutfunc(vars, [](void* data, const char* bytes, size_t size) {
      static_cast<std::vector<uint8_t>*>(data)->insert(static_cast<std::vector<uint8_t>*>(data)->end(), bytes,
                                                       bytes + size);
    });
    g->setErrfunc(vars, [](void*, const char* text, size_t size) { fwrite(text, 1, size, stderr); });
    g->setOutdata(vars, &output);
    g->setString(vars, "PageSize", "A4");
    g->setString(vars, "PrintingMode", "BW");
    g->setString(vars, "InputImageType", "RGB");
    const std::string resolution = g->choice(vars, "Resolution", std::to_string(dpi));
    if (!resolution.empty()) g->setString(vars, "Resolution", resolution.c_str());
    stp_dimension_t width, height, left, right, bottom, top;
    g->mediaSize(vars, &width, &height);
    g->setPageWidth(vars, width);
    g->setPageHeight(vars, height);
    g->imageableArea(vars, &left, &right, &bottom, &top);
    g->setLeft(vars, left);
    g->setTop(vars, top);
    g->setWidth(vars, right - left);
    g->setHeight(vars, bottom - top);
    const bool printed = g->verify(vars) && g->startJob(vars, &image) && g->print(vars, &image);
    g->endJob(vars, &image);
    g->destroyVars(vars);
    if (!printed) {
      state.SkipWithError("Gutenprint refused the job");
      return;
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double bytes = static_cast<double>(output.size());
  state.counters["bytes_per_page"] = bytes;
  const auto kit = kitResults().find({dpi, false});
  if (kit != kitResults().end() && kit->second.seconds > 0) {
    state.counters["time_vs_kit"] = seconds / static_cast<double>(state.iterations()) / kit->second.seconds;
    state.counters["bytes_vs_kit"] = bytes / kit->second.bytes;
  }
}
BENCHMARK(BM_GutenprintA4)->ArgsProduct({{300, 600}})->ArgNames({"dpi"})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
