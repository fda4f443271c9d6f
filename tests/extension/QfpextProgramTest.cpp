// qfpext as a user runs it: items on the command line, the screens driven by
// a headless script, the exit status telling how the request ended.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "extension/DoneViewController.h"
#include "extension/ImageOperation.h"
#include "extension/ExtensionContext.h"
#include "integration/support/ChildProcess.h"
#include "integration/support/LoopbackServer.h"
#include "support/FakeHttpServer.h"
#include "support/SourceTree.h"
#include "support/TempDir.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/ImageDecoder.h"
#include "sources/photos/PhotoFixtures.h"
#include "sources/photos/SharedImageThumbnailCache.h"
#include "support/TestDocuments.h"
#include "support/WebEngine.h"

namespace quorlane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct ProgramRun {
  int status;
  std::string output;
};

class QfpextProgramTest : public ::testing::Test {
 protected:
  // `prefix` runs before the program (a wrapper that starts it).
  ProgramRun qfpext(const std::string& script, std::vector<std::string> arguments,
                    std::vector<std::string> prefix = {}) {
    test::writeFile(dir / "run.script", script);
    std::vector<std::string> command = std::move(prefix);
    for (const std::string& word : {test::binaryDir() + "/bin/qfpext", std::string("--headless"),
                                    std::string("--script"), (dir / "run.script").string()}) {
      command.push_back(word);
    }
    command.insert(command.end(), arguments.begin(), arguments.end());
    return start(command);
  }
  // The program as given, its standard error apart in `errors` when asked;
  // status -1 when it has not ended within the limit.
  ProgramRun start(const std::vector<std::string>& command, const fs::path& errors = {}) {
    fs::remove(dir / "output.log");
    if (!errors.empty()) fs::remove(errors);
    test::ChildProcess program(command, dir / "output.log", errors);
    EXPECT_TRUE(program.running());
    int status = program.wait(120s).value_or(-1);
    return {status, test::readFile(dir / "output.log")};
  }
  fs::path shared() const { return dir / "group" / "SharedItems"; }
  fs::path album() const { return shared() / "Album.imgprint"; }
  // A run with no window and no script, which ends once the items are
  // handled; its standard error apart in errors.log.
  ProgramRun unattended(std::vector<std::string> arguments, std::vector<std::string> prefix = {}) {
    std::vector<std::string> command = std::move(prefix);
    command.push_back(test::binaryDir() + "/bin/qfpext");
    command.push_back("--headless");
    command.insert(command.end(), arguments.begin(), arguments.end());
    return start(command, dir / "errors.log");
  }
  std::string errors() const { return test::readFile(dir / "errors.log"); }

  test::TempDir dir{"qfpext-program"};
  test::ScopedEnv groupEnv{"QUORLANE_GROUP", (dir / "group").string()};
};

TEST_F(QfpextProgramTest, DoneEndsWithSuccessAfterEveryItemIsStored) {
  QUORLANE_REQUIRE_WEB_ENGINE();
  test::writeFile(dir / "notes.pdf", "%PDF-1.4 notes");
  auto run = qfpext("await \"Done\" 90\nexpect \"Please switch back to the Quillfern Vuzivuv app.\"\ntap \"Done\"\n",
                    {(dir / "notes.pdf").string(), "A short note"});
  EXPECT_EQ(run.status, ExtensionContext::kExitCompleted) << run.output;
  EXPECT_EQ(test::readFile(shared() / "notes.pdf"), "%PDF-1.4 notes");
  EXPECT_TRUE(fs::exists(shared() / "A short note.pdf"));
}

TEST_F(QfpextProgramTest, AFailureShowsTheErrorKeepsEarlierFilesAndStopsTheRest) {
  QUORLANE_REQUIRE_WEB_ENGINE();
  int port = 0;
  {
    test::LoopbackServer closed;
    port = std::stoi(closed.address().substr(closed.address().rfind(':') + 1));
  }
  test::writeFile(dir / "first.pdf", "%PDF first");
  auto run = qfpext("await \"Error\" 90\nexpect-no \"Done\"\nanswer \"Close\"\n",
                    {(dir / "first.pdf").string(), "http://127.0.0.1:" + std::to_string(port) + "/",
                     "Never stored"});
  EXPECT_EQ(run.status, ExtensionContext::kExitCancelled) << run.output;
  EXPECT_TRUE(fs::exists(shared() / "first.pdf"));
  EXPECT_FALSE(fs::exists(shared() / "127.0.0.1.pdf"));
  EXPECT_FALSE(fs::exists(shared() / "Never stored.pdf"));
}

// A link to a file that is no document (an archive) is neither a page nor
// anything to print: the request ends at once with an error that says so,
// instead of waiting out the load.
TEST_F(QfpextProgramTest, ALinkToAFileEndsAtOnceSayingSo) {
  QUORLANE_REQUIRE_WEB_ENGINE();
  test::FakeHttpServer server([](const test::FakeHttpRequest&) {
    return test::FakeHttpResponse{200, "application/zip", "PK\x03\x04 linked"};
  });
  const std::string link = "http://" + server.address() + "/photos.zip";
  const auto started = std::chrono::steady_clock::now();
  auto run = qfpext("await \"Error\" 30\nexpect \"" + link + ": the address holds a file (application/zip), not a page\"\n"
                    "answer \"Close\"\n",
                    {link});
  EXPECT_EQ(run.status, ExtensionContext::kExitCancelled) << run.output;
  EXPECT_LT(std::chrono::steady_clock::now() - started, 30s) << "no wait for a load that never ends";
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_TRUE(!fs::exists(shared()) || fs::is_empty(shared()));
}

// A link to a PDF or office document stores that document, byte for byte,
// under the name its server gives it, else the last part of the address; a
// suggested name is never a path to follow.
TEST_F(QfpextProgramTest, ALinkToADocumentStoresTheDocument) {
  QUORLANE_REQUIRE_WEB_ENGINE();
  struct Case {
    std::string path;
    test::FakeHttpResponse answer;
    std::string stored;
  };
  std::string large = "%PDF-1.4\n";
  for (uint32_t state = 7; large.size() < (3u << 20);) {
    state = state * 1664525u + 1013904223u;  // incompressible, more than one piece
    large += char(state >> 24);
  }
  const std::vector<Case> cases = {
      {"/files/Quarterly%20report.pdf", {200, "application/pdf", large}, "Quarterly report.pdf"},
      {"/download?id=7",
       {200, "application/octet-stream", "PK docx bytes", false,
        {{"Content-Disposition", "attachment; filename*=UTF-8''Bericht%20%C3%BCber.docx"}}},
       "Bericht über.docx"},
      {"/get",
       {200, "application/vnd.ms-excel", "xls bytes", false,
        {{"Content-Disposition", "attachment; filename=\"../../escape.xls\""}}},
       "escape.xls"},
      {"/export/", {200, "application/pdf; charset=binary", "%PDF-1.4 export"}, "127.0.0.1.pdf"},
  };
  test::FakeHttpServer server([&](const test::FakeHttpRequest& request) {
    for (const auto& one : cases) {
      if (one.path == request.target) return one.answer;
    }
    return test::FakeHttpResponse{404, "text/plain", "no"};
  });
  std::vector<std::string> links;
  for (const auto& one : cases) links.push_back("http://" + server.address() + one.path);
  auto run = qfpext("await \"Done\" 90\ntap \"Done\"\n", links);
  EXPECT_EQ(run.status, ExtensionContext::kExitCompleted) << run.output;
  for (const auto& one : cases) {
    EXPECT_EQ(test::readFile(shared() / one.stored), one.answer.body) << one.stored;
  }
  EXPECT_EQ(server.requests().size(), cases.size()) << "each document fetched once";
  EXPECT_FALSE(fs::exists(dir / "escape.xls"));
  EXPECT_FALSE(fs::exists(dir / "group" / "escape.xls"));
}

TEST_F(QfpextProgramTest, FilesAreStoredOwnerOnlyAndImagesGoToTheAlbumByTheirContent) {
  test::writePng(dir / "pic", 8);  // a photo saved without extension
  test::writeFile(dir / "notes.pdf", "%PDF-1.4 notes");
  auto run = qfpext("await \"Done\" 30\ntap \"Done\"\n", {(dir / "pic").string(), (dir / "notes.pdf").string()});
  EXPECT_EQ(run.status, ExtensionContext::kExitCompleted) << run.output;
  EXPECT_FALSE(fs::exists(shared() / "pic.")) << "an image is no document";
  auto album = shared() / "Album.imgprint";
  // Under its own name, which the free-name search ends with a dot.
  EXPECT_EQ(test::readFile(album / "pic."), test::readFile(dir / "pic"));
  const auto ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
  for (const auto& folder : {dir / "group", shared(), album}) {
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all) << folder;
  }
  for (const auto& file : {shared() / "notes.pdf", album / "pic."}) {
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, ownerOnly) << file;
  }
}

// Whatever a user types is stored: text that merely holds a colon, a mailto:
// address or a link with words after it is a note, "~/" is the home folder,
// and text that holds "style=" or "<p>" without being markup prints as written.
TEST_F(QfpextProgramTest, PlainTextAndHomePathsAreStoredAsTheUserWroteThem) {
  QUORLANE_REQUIRE_WEB_ENGINE();
  test::ScopedEnv home("HOME", dir.path().string());
  test::writeFile(dir / "mine.pdf", "%PDF-1.4 mine");
  struct Case {
    std::string text;
    std::string stored;  // the PDF's name
    std::vector<std::string> printed;  // lines the PDF must hold, in order
  };
  const Case cases[] = {
      {"Note: call Bob at 5", "Note: call Bob .pdf", {"Note: call Bob at 5"}},
      {"Recipe:\nflour and salt", "Recipe:.pdf", {"Recipe:", "flour and salt"}},
      {"mailto:bob@example.com", "mailto:bob@exam.pdf", {"mailto:bob@example.com"}},
      {"https://example.com/a then some words", "https:example.pdf", {"https://example.com/a then some words"}},
      {"Use a<b and c>d\n<p>style=bold</p> <div>", "Use a<b and c>d.pdf",
       {"Use a<b and c>d", "<p>style=bold</p> <div>"}},
  };
  std::vector<std::string> items{"~/mine.pdf"};
  for (const auto& c : cases) items.push_back(c.text);
  auto run = unattended(items);
  ASSERT_EQ(run.status, ExtensionContext::kExitCompleted) << errors();
  EXPECT_EQ(test::readFile(shared() / "mine.pdf"), "%PDF-1.4 mine");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(fs::exists(shared() / c.stored));
    const std::string text = test::pdfText(shared() / c.stored);
    size_t from = 0;
    for (const auto& line : c.printed) {
      const size_t at = text.find(line, from);
      EXPECT_NE(at, std::string::npos) << "\"" << line << "\" in " << text;
      if (at != std::string::npos) from = at + line.size();
    }
  }
}

// Pictures are decoded as they are shared: a damaged one is refused by its
// own name and nothing is filed; good ones keep their names and the order
// they were shared in, and a transparent one lies on white.
TEST_F(QfpextProgramTest, PicturesAreCheckedNamedAndKeptInTheOrderOfSharing) {
  test::writeFile(dir / "broken.jpg", "not a picture at all");
  test::writeFile(dir / "empty.jpg", "");
  for (const char* name : {"broken.jpg", "empty.jpg"}) {
    SCOPED_TRACE(name);
    auto run = unattended({(dir / name).string()});
    EXPECT_EQ(run.status, ExtensionContext::kExitCancelled);
    const std::string told =
        "qfpext: Could not save file " + std::string(name) + ": " + localized("document.bad-image") + "\n";
    EXPECT_NE(errors().find(told), std::string::npos) << errors();
    EXPECT_FALSE(fs::exists(album() / name));
  }

  // Shared in an order no sort of their names gives, in one run and then in
  // another; a name already in the album gets a number.
  for (const char* name : {"p10.png", "p2.png", "p1.png"}) test::writePng(dir / name, 8);
  ASSERT_EQ(unattended({(dir / "p10.png").string(), (dir / "p2.png").string(), (dir / "p1.png").string()}).status,
            ExtensionContext::kExitCompleted)
      << errors();
  ASSERT_EQ(unattended({(dir / "p2.png").string()}).status, ExtensionContext::kExitCompleted) << errors();
  std::vector<std::string> order;
  SharedImageThumbnailCache cache(album());
  for (const auto& path : cache.sharedImages()) order.push_back(path.filename());
  EXPECT_EQ(order, (std::vector<std::string>{"p10.png", "p2.png", "p1.png", "p2-1.png"}));
  EXPECT_EQ(test::readFile(album() / "p2-1.png"), test::readFile(dir / "p2.png"));

  // Left half blue, right half transparent.
  auto context = gfx::BitmapContext::create({20, 10});
  context->fillRect({0, 0, 10, 10}, {0.2, 0.4, 0.8});
  auto png = gfx::PngCodec::encode(context->image());
  test::writeFile(dir / "clear.png", std::string(png.begin(), png.end()));
  ASSERT_EQ(unattended({"--image", (dir / "clear.png").string()}).status, ExtensionContext::kExitCompleted)
      << errors();
  auto bytes = test::readFile(album() / ImageOperation::kImageObjectName);
  auto stored = gfx::ImageDecoder::decode(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  ASSERT_FALSE(stored.isNull());
  auto pixel = [&](int x, int y) { return stored.data() + size_t(y) * size_t(stored.stride()) + size_t(x) * 4; };
  for (int channel = 0; channel < 3; ++channel) EXPECT_GE(pixel(17, 5)[channel], 245) << "white, not black";
  EXPECT_GT(pixel(3, 5)[0], 150) << "the blue half stays blue";
  EXPECT_LT(pixel(3, 5)[2], 100) << "the blue half stays blue";
}

// A file that cannot be read is named with the reason, and nothing is
// stored. Root reads anything, so it runs without that power.
TEST_F(QfpextProgramTest, AFileThatCannotBeReadIsNamedWithTheReason) {
  test::writeFile(dir / "secret.pdf", "%PDF-1.4 secret");
  fs::permissions(dir / "secret.pdf", fs::perms::none);
  std::vector<std::string> withoutOverride;
  if (::geteuid() == 0) withoutOverride = {"setpriv", "--bounding-set=-dac_override,-dac_read_search", "--"};
  auto run = unattended({(dir / "secret.pdf").string()}, withoutOverride);
  fs::permissions(dir / "secret.pdf", fs::perms::owner_all);
  EXPECT_EQ(run.status, ExtensionContext::kExitCancelled);
  EXPECT_NE(errors().find("qfpext: Could not save file secret.pdf: Permission denied.\n"), std::string::npos)
      << errors();
  EXPECT_FALSE(fs::exists(shared() / "secret.pdf"));
}

TEST_F(QfpextProgramTest, AFileThatIsNotThereIsAnErrorNotText) {
  auto missing = (dir / "no such report.pdf").string();
  auto run = qfpext("await \"Error\" 30\nexpect \"The file " + missing + " does not exist.\"\nanswer \"Close\"\n",
                    {missing});
  EXPECT_EQ(run.status, ExtensionContext::kExitCancelled) << run.output;
  EXPECT_TRUE(!fs::exists(shared()) || fs::is_empty(shared())) << "nothing is stored";

  // A script that fails names this program.
  run = qfpext("expect \"Nothing like this\"\n", {"Some text"});
  EXPECT_NE(run.status, ExtensionContext::kExitCompleted);
  EXPECT_NE(run.output.find("qfpext: script failed"), std::string::npos) << run.output;
}

// A shared folder that cannot be written (a read-only disk, a folder of
// another user) still shows the error screen, and the request ends as
// cancelled. Root writes anywhere, so it runs without that power.
TEST_F(QfpextProgramTest, ASharedFolderThatCannotBeWrittenShowsCouldNotSave) {
  test::writeFile(dir / "notes.pdf", "%PDF-1.4 notes");
  fs::create_directories(dir / "group");
  fs::permissions(dir / "group", fs::perms(0500));
  std::vector<std::string> withoutOverride;
  if (::geteuid() == 0) withoutOverride = {"setpriv", "--bounding-set=-dac_override,-dac_read_search", "--"};
  auto run = qfpext("await \"Error\" 30\nexpect \"Could not save file notes.pdf: Permission denied.\"\nanswer \"Close\"\n",
                    {(dir / "notes.pdf").string()}, withoutOverride);
  fs::permissions(dir / "group", fs::perms::owner_all);
  EXPECT_EQ(run.status, ExtensionContext::kExitCancelled) << run.output;
  EXPECT_TRUE(fs::is_empty(dir / "group")) << "nothing is stored";
}

// Shared from a terminal or a script: no window and no script to tap Done or
// close an error, so the run ends by itself once the items are handled.
TEST_F(QfpextProgramTest, WithoutAWindowOrAScriptTheRunEndsOnItsOwn) {
  test::writeFile(dir / "notes.pdf", "%PDF-1.4 notes");
  const auto missing = (dir / "no such report.pdf").string();
  struct Launch {
    const char* display;
    std::vector<std::string> options;
  };
  const Launch launches[] = {{"", {}}, {":0", {"--headless"}}};
  for (const auto& launch : launches) {
    SCOPED_TRACE(launch.options.empty() ? "no display" : "--headless");
    test::ScopedEnv display("DISPLAY", launch.display);
    test::ScopedEnv wayland("WAYLAND_DISPLAY", "");
    fs::remove_all(shared());
    auto command = [&](const std::string& item) {
      std::vector<std::string> words{test::binaryDir() + "/bin/qfpext"};
      words.insert(words.end(), launch.options.begin(), launch.options.end());
      words.push_back(item);
      return words;
    };

    auto run = start(command((dir / "notes.pdf").string()), dir / "errors.log");
    EXPECT_EQ(run.status, ExtensionContext::kExitCompleted) << test::readFile(dir / "errors.log");
    EXPECT_EQ(test::readFile(shared() / "notes.pdf"), "%PDF-1.4 notes");

    run = start(command(missing), dir / "errors.log");
    EXPECT_EQ(run.status, ExtensionContext::kExitCancelled);
    EXPECT_NE(test::readFile(dir / "errors.log").find("qfpext: The file " + missing + " does not exist.\n"),
              std::string::npos)
        << test::readFile(dir / "errors.log");
    EXPECT_EQ(run.output.find("does not exist"), std::string::npos) << "the failure goes to standard error";
    EXPECT_FALSE(fs::exists(shared() / "no such report.pdf"));
  }
}

TEST_F(QfpextProgramTest, CancelEndsTheRequestWithTheCancelledStatus) {
  auto run = qfpext("tap \"Cancel\"\n", {"Some text"});
  EXPECT_EQ(run.status, ExtensionContext::kExitCancelled) << run.output;
}

TEST(DoneScreenTest, ShowsTheEditionsIconAndText) {
  struct Case {
    const char* edition;
    const char* icon;
    const char* text;
  };
  const Case cases[] = {
      {"qfExt", "icon_qf", "Please switch back to the Quillfern app."},
      {"qfpExt", "icon_qfp", "Please switch back to the Quillfern Vuzivuv app."},
      {"hxExt", "icon_hx", "Please switch back to the Halvorix app."},
      {"hxpExt", "icon_hxp", "Please switch back to the Halvorix Vuzivuv app."},
      {"otherExt", "icon_printer2", "Please switch back to the app."},
  };
  for (const auto& c : cases) {
    auto context = std::make_shared<ExtensionContext>(std::vector<ExtensionItem>{});
    auto done = std::make_shared<DoneViewController>(context, DoneViewController::bundleIdentifierForEdition(c.edition));
    done->view();
    EXPECT_EQ(done->appIconName(), c.icon) << c.edition;
    EXPECT_EQ(done->switchAppLabel()->text(), c.text) << c.edition;
    done->doneButtonTouched();
    EXPECT_EQ(context->outcome(), ExtensionContext::Outcome::Completed);
  }
}

}  // namespace
}  // namespace quorlane
