// Thumbnails of 200 twelve-megapixel JPEGs at the photo grid's size: time per
// photo and the peak memory of the process that makes them, beside
// vipsthumbnail on the same files in the same run when it is installed. Both
// run as child processes so their peak memory is measured the same way.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/JpegCodec.h"

extern char** environ;

namespace {

using namespace quorlane;
namespace fs = std::filesystem;

constexpr int kPhotos = 200;
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
// The grid's preview on a phone with a 2x screen: 85 points.
constexpr int kThumbnailPixels = 170;

// 200 photo files in a private folder, made once per run: a few distinct
// pictures with detail everywhere, so the decoder has real work.
struct Photos {
  fs::path folder;
  std::vector<std::string> paths;

  static const Photos& get() {
    static Photos* photos = [] {
      auto* made = new Photos;
      made->folder = fs::temp_directory_path() / ("quorlane-bench-photos-" + std::to_string(getpid()));
      fs::create_directories(made->folder);
      std::vector<std::vector<uint8_t>> distinct;
      for (int variant = 0; variant < 4; ++variant) {
        auto context = gfx::BitmapContext::create({double(kWidth), double(kHeight)});
        for (int y = 0; y < kHeight; y += 50) {
          for (int x = 0; x < kWidth; x += 50) {
            const double shade = double((x * 7 + y * 13 + variant * 31) % 255) / 255;
            context->fillRect({double(x), double(y), 50, 50}, {shade, 1 - shade, (x % 3) / 2.0});
          }
        }
        distinct.push_back(gfx::JpegCodec::encode(context->image(), 90));
      }
      for (int i = 0; i < kPhotos; ++i) {
        const fs::path path = made->folder / ("photo" + std::to_string(i) + ".jpg");
        const auto& bytes = distinct[size_t(i) % distinct.size()];
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        made->paths.push_back(path.string());
      }
      std::atexit([] { fs::remove_all(get().folder); });
      return made;
    }();
    return *photos;
  }
};

// Waits for `child`; answers its peak resident memory in MiB, or -1 when it failed.
double waitForChild(pid_t child) {
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return double(usage.ru_maxrss) / 1024;
}

void report(benchmark::State& state, double seconds, double peakMiB) {
  state.SetIterationTime(seconds);
  state.counters["ms_per_photo"] = seconds * 1000 / kPhotos;
  state.counters["peak_MiB"] = peakMiB;
}

void BM_QuorlaneThumbnails(benchmark::State& state) {
  const Photos& photos = Photos::get();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
      for (const auto& path : photos.paths) {
        if (!gfx::ImageDecoder::loadThumbnail(path, kThumbnailPixels)) _exit(1);
      }
      _exit(0);
    }
    const double peak = child > 0 ? waitForChild(child) : -1;
    if (peak < 0) {
      state.SkipWithError("thumbnailing failed");
      break;
    }
    report(state, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), peak);
  }
}

void BM_Vipsthumbnail(benchmark::State& state) {
  const Photos& photos = Photos::get();
  const fs::path out = photos.folder / "vips";
  fs::create_directories(out);
  std::vector<std::string> arguments = {"vipsthumbnail", "-s", std::to_string(kThumbnailPixels), "-o",
                                        (out / "%s.jpg").string()};
  arguments.insert(arguments.end(), photos.paths.begin(), photos.paths.end());
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError("vipsthumbnail is not installed");
      break;
    }
    const double peak = waitForChild(child);
    if (peak < 0) {
      state.SkipWithError("vipsthumbnail failed or is not installed");
      break;
    }
    report(state, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), peak);
  }
  posix_spawn_file_actions_destroy(&actions);
}

}  // namespace

BENCHMARK(BM_QuorlaneThumbnails)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Vipsthumbnail)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
