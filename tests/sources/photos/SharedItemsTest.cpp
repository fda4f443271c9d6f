#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "app/AppDelegate.h"
#include "core/Globals.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/Application.h"
#include "platform/ui/AlertModel.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Window.h"
#include "platform/ui/Label.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/web/OfficeConverter.h"
#include "printing/manager/PrintManager.h"
#include "printing/providers/PDFPageProvider.h"
#include "printing/providers/PhotoPageProvider.h"
#include "printing/providers/ProviderTestSupport.h"
#include "printing/providers/TextPageProvider.h"
#include "screens/containers/CustomNavigationController.h"
#include "screens/containers/HXCustomSplitViewController.h"
#include "screens/containers/ModalViewController.h"
#include "sources/photos/GalleryImagesController.h"
#include "sources/photos/PhotoFixtures.h"
#include "sources/photos/PhotoScreenFixture.h"
#include "sources/photos/SharedImageThumbnailCache.h"
#include "sources/photos/SharedItemController.h"
#include "sources/web/WebPageController.h"
#include "support/SourceTree.h"
#include "support/TestDocuments.h"
#include "support/WebEngine.h"

namespace quorlane {
namespace {

namespace fs = std::filesystem;

class SharedItemsTest : public PhotoScreenFixture {
 protected:
  SharedItemsTest() {
    fs::create_directories(items);
    EXPECT_TRUE(test::writeBarsPdf(items / "Report.pdf", 2));
    test::writeFile(items / "Letter.DOCX", "office bytes");
    test::writeFile(items / "Note.txt", "caf\xc3\xa9 au lait\n");
    fs::copy_file(items / "Report.pdf", items / "scan");
    test::writeFile(items / ".hidden", "x");
    fs::create_directories(items / SharedItemController::kImageAlbum);
    test::writePng(items / SharedItemController::kImageAlbum / "1.png", 12);
  }

  std::shared_ptr<SharedItemController> open() {
    auto screen = std::make_shared<SharedItemController>();
    auto navigation = std::make_shared<CustomNavigationController>(screen);
    showAsRoot(navigation);
    return screen;
  }
  bool tapRow(SharedItemController& screen, const std::string& text) {
    const auto& names = screen.sharedItems();
    for (size_t row = 0; row < names.size(); ++row) {
      const bool album = names[row] == SharedItemController::kImageAlbum;
      if ((album ? localized("gallery.title") : names[row]) == text) {
        return driver.tap(*screen.tableView(), ui::IndexPath::forRow(int(row), 0));
      }
    }
    return false;
  }

  test::TempDir group{"group"};
  test::ScopedEnv groupEnv{"QUORLANE_GROUP", group.path().string()};
  fs::path items = group / "SharedItems";
};

TEST_F(SharedItemsTest, ListsEverythingButHiddenFilesAndNamesTheAlbum) {
  auto screen = open();
  EXPECT_EQ(screen->sharedItems(),
            (std::vector<std::string>{"Album.imgprint", "Letter.DOCX", "Note.txt", "Report.pdf", "scan"}));
  EXPECT_NE(driver.find(localized("gallery.title")), nullptr);
  EXPECT_EQ(driver.find("Album.imgprint"), nullptr);
  EXPECT_EQ(driver.find(".hidden"), nullptr);
}

TEST_F(SharedItemsTest, PdfsAndFilesWithoutExtensionPrintAsPdfAndStay) {
  auto screen = open();
  for (const char* name : {"Report.pdf", "scan"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(tapRow(*screen, name));
    // The document opens on a worker, then the preview slides in.
    EXPECT_TRUE(driver.waitFor([&] { return manager->pageProvider() != nullptr; }, 30));
    driver.advance(1);
    auto provider = std::dynamic_pointer_cast<PDFPageProvider>(manager->pageProvider());
    ASSERT_TRUE(provider);
    EXPECT_EQ(provider->url(), items / name);
    EXPECT_EQ(provider->contentSubType(), std::optional<std::string>("url_requeset"));
    presenter->dismissModalController();
    driver.advance(1);
    EXPECT_TRUE(fs::exists(items / name)) << "printing leaves the shared file";
  }
}

TEST_F(SharedItemsTest, AFileThatIsNoPdfIsRefusedByNameNotShownEmpty) {
  test::writeFile(items / "pic.", "neither a PDF nor anything else");
  auto screen = open();
  ASSERT_TRUE(tapRow(*screen, "pic."));
  EXPECT_TRUE(driver.waitFor([&] { return !alerts->messages.empty(); }, 30));
  driver.advance(1);
  EXPECT_EQ(manager->pageProvider(), nullptr) << "no empty preview";
  ASSERT_EQ(alerts->messages.size(), 1u);
  EXPECT_NE(alerts->messages[0].find("pic."), std::string::npos) << alerts->messages[0];
  EXPECT_NE(alerts->messages[0].find(localized("document.not-pdf")), std::string::npos) << alerts->messages[0];
  EXPECT_TRUE(fs::exists(items / "pic."));
}

TEST_F(SharedItemsTest, TextIsPrintedAsUtf8OrLatin1AndUnreadableTextIsRefused) {
  auto screen = open();
  ASSERT_TRUE(tapRow(*screen, "Note.txt"));
  driver.advance(1);
  auto text = std::dynamic_pointer_cast<TextPageProvider>(manager->pageProvider());
  ASSERT_TRUE(text);
  EXPECT_EQ(text->strings(), (std::vector<std::string>{"caf\xc3\xa9 au lait"}));

  // Bytes that are not UTF-8 read as ISO 8859-1.
  test::writeFile(items / "old.txt", "caf\xe9");
  SharedItemController::openTextProviderWithFilePath(items / "old.txt");
  text = std::dynamic_pointer_cast<TextPageProvider>(manager->pageProvider());
  ASSERT_TRUE(text);
  EXPECT_EQ(text->strings(), (std::vector<std::string>{"caf\xc3\xa9"}));

  // A file that is gone, or one byte over the bound (zeros in a sparse
  // file), is refused with the reason and changes nothing.
  auto before = manager->pageProvider();
  test::writeFile(items / "over.txt", "");
  fs::resize_file(items / "over.txt", TextPageProvider::kMaxFileBytes + 1);
  SharedItemController::openTextProviderWithFilePath(items / "gone.txt");
  SharedItemController::openTextProviderWithFilePath(items / "over.txt");
  driver.runUntilIdle();
  EXPECT_EQ(alerts->messages, (std::vector<std::string>{"Cannot read gone.txt\n" + localized("cloud.text-unreadable"),
                                                        "Cannot read over.txt\n" + localized("cloud.text-too-large")}));
  EXPECT_EQ(manager->pageProvider(), before);
}

// Numbered words of about `bytes` in all: one line, or lines of `perLine` words.
std::string numberedWords(size_t bytes, int perLine = 0) {
  std::string text;
  for (int n = 0; text.size() < bytes; ++n) {
    if (n > 0) text += perLine > 0 && n % perLine == 0 ? '\n' : ' ';
    text += "word" + std::to_string(n);
  }
  return text;
}

TEST_F(SharedItemsTest, ATextOfOneLongLinePrintsEveryWordAsTheSameTextInLines) {
  const std::string text = numberedWords(200 << 10);
  test::writeFile(items / "long.txt", text);
  test::writeFile(items / "lines.txt", numberedWords(200 << 10, 12));
  // The words on the pages the print manager's content draws.
  auto printedWords = [&] {
    return test::wordsOf(test::printedText(*manager->pageProvider(), manager->pageSize(), manager->printRect()));
  };

  auto screen = open();
  ASSERT_TRUE(tapRow(*screen, "long.txt"));
  driver.advance(1);
  ASSERT_TRUE(std::dynamic_pointer_cast<TextPageProvider>(manager->pageProvider()));
  const std::vector<std::string> oneLine = printedWords();
  SharedItemController::openTextProviderWithFilePath(items / "lines.txt");
  const std::vector<std::string> inLines = printedWords();
  const std::vector<std::string> words = test::wordsOf(text);
  EXPECT_EQ(oneLine.size(), words.size());
  EXPECT_TRUE(oneLine == words) << "the one line's text differs from the file's";
  EXPECT_TRUE(inLines == words) << "the lines' text differs from the file's";
}

TEST_F(SharedItemsTest, TheAlbumRowOpensTheSharedImagesGrid) {
  auto screen = open();
  ASSERT_TRUE(tapRow(*screen, localized("gallery.title")));
  driver.runUntilIdle();
  auto grid = std::dynamic_pointer_cast<GalleryImagesController>(screen->customNavigationController()->topViewController());
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->title(), "Shared images");
  EXPECT_EQ(grid->cache()->count(), 1u);
  EXPECT_EQ(grid->contentSubType(), std::optional<std::string>("images"));
}

TEST_F(SharedItemsTest, DeletingRemovesAFileOrTheWholeAlbumAndNewFilesShowOnReturn) {
  auto screen = open();
  ASSERT_TRUE(driver.tap("Edit"));
  for (const std::string name : {"Report.pdf", "Album.imgprint"}) {
    const auto& names = screen->sharedItems();
    const int row = int(std::find(names.begin(), names.end(), name) - names.begin());
    auto frame = driver.frameInWindow(screen->tableView()->cellForRowAtIndexPath({0, row}).get());
    driver.touchDown({frame.origin.x + 10, frame.origin.y + frame.size.height / 2});
    driver.touchUp({frame.origin.x + 10, frame.origin.y + frame.size.height / 2});
    driver.runUntilIdle();
    EXPECT_FALSE(fs::exists(items / name)) << name;
  }
  EXPECT_EQ(screen->sharedItems(), (std::vector<std::string>{"Letter.DOCX", "Note.txt", "scan"}));

  test::writeFile(items / "new.pdf", "x");
  ui::Application::shared().becomeActive();
  driver.runUntilIdle();
  EXPECT_EQ(screen->sharedItems(), (std::vector<std::string>{"Letter.DOCX", "Note.txt", "new.pdf", "scan"}));
  EXPECT_NE(driver.find("new.pdf"), nullptr);
}

// Root writes anywhere: for as long as it lives, this thread of a test that
// runs as root obeys file modes as every other user does.
class WithoutFileOverride {
 public:
  WithoutFileOverride() {
    if (::geteuid() != 0) return;
    ::syscall(SYS_capget, &header_, saved_);
    __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
    lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
    lowered_ = ::syscall(SYS_capset, &header_, lowered) == 0;
  }
  ~WithoutFileOverride() {
    if (lowered_) ::syscall(SYS_capset, &header_, saved_);
  }

 private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2]{};
  bool lowered_ = false;
};

// The whole program on the phone: the main menu's "Shared" row, then each
// kind opened as `quorlane FILE` opens it, and a delete that fails told.
class SharedItemsAppTest : public ::testing::Test {
 protected:
  void launch(ui::DeviceProfile profile) {
    driver = std::make_unique<ui::HeadlessDriver>(profile);
    driver->setRootViewController(delegate->application_didFinishLaunching(profile.idiom != ui::UserInterfaceIdiom::Phone));
    driver->advance(1);
    ASSERT_TRUE(driver->tap("Shared"));
    driver->advance(1);
  }
  CustomNavigationController* mainNavigation() {
    auto* modal = dynamic_cast<ModalViewController*>(driver->window().rootViewController().get());
    return modal ? dynamic_cast<CustomNavigationController*>(modal->contentController().get()) : nullptr;
  }
  // Deletes the row named `text` with the list's delete control.
  void deleteRow(SharedItemController& screen, const std::string& name) {
    const auto& names = screen.sharedItems();
    const int row = int(std::find(names.begin(), names.end(), name) - names.begin());
    ASSERT_LT(size_t(row), names.size()) << name;
    auto frame = driver->frameInWindow(screen.tableView()->cellForRowAtIndexPath({0, row}).get());
    driver->touchDown({frame.origin.x + 10, frame.origin.y + frame.size.height / 2});
    driver->touchUp({frame.origin.x + 10, frame.origin.y + frame.size.height / 2});
    driver->runUntilIdle();
  }

  test::TempDir outside{"shared-app"};
  test::ScopedEnv documents{"QUORLANE_DOCUMENTS", (outside / "Documents").string()};
  test::ScopedEnv groupEnv{"QUORLANE_GROUP", (outside / "group").string()};
  fs::path items = outside / "group" / "SharedItems";
  ScopedVirtualClock clock;
  ScopedGlobals scoped;
  std::unique_ptr<ui::HeadlessDriver> driver;
  std::shared_ptr<AppDelegate> delegate = std::make_shared<AppDelegate>();
};

TEST_F(SharedItemsAppTest, EachKindOpensAsAnOpenedFileDoesAndAFailedDeleteIsTold) {
  fs::create_directories(items);
  test::writeFile(items / "page.html", "<html><body><p>Shared page</p></body></html>");
  test::writeFile(items / "data.csv", "a,b\n1,2\n");
  auto jpeg = gfx::JpegCodec::encode(test::plainImage(30, 20), 90);
  test::writeFile(items / "photo.jpg", std::string(jpeg.begin(), jpeg.end()));
  launch(ui::DeviceProfile::phone());
  auto* navigation = mainNavigation();
  ASSERT_NE(navigation, nullptr);
  auto screen = std::dynamic_pointer_cast<SharedItemController>(navigation->topViewController());
  ASSERT_NE(screen, nullptr);

  // A folder the user may not change: the row stays, and the user is told.
  ASSERT_TRUE(driver->tap("Edit"));
  fs::permissions(items, fs::perms(0500));
  {
    WithoutFileOverride asAUser;
    deleteRow(*screen, "data.csv");
  }
  fs::permissions(items, fs::perms::owner_all);
  ASSERT_NE(driver->currentAlert(), nullptr);
  EXPECT_EQ(driver->currentAlert()->message, "Cannot delete data.csv\nPermission denied");
  EXPECT_TRUE(fs::exists(items / "data.csv"));
  EXPECT_NE(driver->find("data.csv"), nullptr) << "the row stays";
  driver->answerAlert(0);
  ASSERT_TRUE(driver->tap("Done"));

  for (const char* name : {"page.html", "data.csv"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(driver->tap(name));
    driver->advance(1);
    EXPECT_NE(std::dynamic_pointer_cast<WebPageController>(navigation->topViewController()), nullptr)
        << "shown by the browser, as an opened file is";
    EXPECT_EQ(driver->currentAlert(), nullptr);
    ASSERT_TRUE(driver->tap("titlebar_back_button"));
    driver->advance(1);
    EXPECT_TRUE(fs::exists(items / name));
  }

  ASSERT_TRUE(driver->tap("photo.jpg"));
  driver->advance(1);
  EXPECT_EQ(driver->currentAlert(), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<PhotoPageProvider>(globals().printManager->pageProvider()), nullptr)
      << "a picture prints as a picture, not as a PDF";
  EXPECT_TRUE(fs::exists(items / "photo.jpg"));
}

// The office programs this test program started that still run.
std::vector<pid_t> officeProcesses() {
  std::vector<pid_t> found;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = std::stoi(name);
    std::ifstream cmdline(entry.path() / "cmdline");
    const std::string command((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
    if (command.find("office") == std::string::npos) continue;
    // Ours when this program is among its ancestors; a zombie runs no more.
    for (pid_t at = pid; at > 1;) {
      std::ifstream status("/proc/" + std::to_string(at) + "/stat");
      std::string line;
      std::getline(status, line);
      const size_t close = line.rfind(')');
      if (close == std::string::npos) break;
      char state = 0;
      pid_t parent = 0;
      std::istringstream(line.substr(close + 2)) >> state >> parent;
      if (at == pid && state == 'Z') break;
      if (parent == getpid()) {
        found.push_back(pid);
        break;
      }
      at = parent;
    }
  }
  return found;
}

// An office document from the list converts under a sign that covers the
// screens: Cancel ends the office program and opens nothing; left alone, the
// document's preview follows on the screen it was opened from, and a tap
// meant for another screen meanwhile goes nowhere.
TEST_F(SharedItemsAppTest, AnOfficeDocumentConvertsUnderASignWhoseCancelEndsTheOfficeProgram) {
  QUORLANE_REQUIRE_OFFICE();
  // A Word document as the office program writes one.
  fs::path made;
  std::optional<std::string> error;
  bool converted = false;
  auto maker = web::OfficeConverter::convert(
      fs::path(test::sourceDir()) / "tests/printing/providers/fixtures/report.fodt", "fodt", outside.path() / "made",
      [&](const web::OfficeConverter::Result& result) {
        converted = true;
        error = result.error;
        made = result.output;
      },
      "docx:MS Word 2007 XML");
  ASSERT_TRUE(test::spinUntil([&] { return converted; }, 170));
  ASSERT_FALSE(error) << *error;
  fs::create_directories(items);
  fs::copy_file(made, items / "Report.docx");
  launch(ui::DeviceProfile::phone());
  auto* navigation = mainNavigation();
  ASSERT_NE(navigation, nullptr);
  auto list = navigation->topViewController();
  ASSERT_NE(std::dynamic_pointer_cast<SharedItemController>(list), nullptr);

  ASSERT_TRUE(driver->tap("Report.docx"));
  ASSERT_NE(driver->currentAlert(), nullptr) << "nothing shows that the document converts";
  EXPECT_EQ(driver->currentAlert()->title, "Please wait");
  EXPECT_EQ(driver->currentAlert()->message, "Converting Report.docx");
  EXPECT_FALSE(officeProcesses().empty());
  ASSERT_TRUE(driver->answerAlert("Cancel"));
  EXPECT_TRUE(driver->waitFor([] { return officeProcesses().empty(); }, 10)) << "the office program still runs";
  driver->waitFor([] { return false; }, 3);
  EXPECT_EQ(globals().printManager->pageProvider(), nullptr) << "a cancelled conversion opened its preview";
  EXPECT_EQ(driver->currentAlert(), nullptr);
  EXPECT_EQ(navigation->topViewController(), list);
  EXPECT_TRUE(fs::exists(items / "Report.docx")) << "the user's document stays";

  ASSERT_TRUE(driver->tap("Report.docx"));
  ASSERT_NE(driver->currentAlert(), nullptr);
  // The way back to the menu (and Contacts) lies under the sign.
  driver->tap("titlebar_back_button");
  EXPECT_EQ(navigation->topViewController(), list);
  ASSERT_TRUE(driver->waitFor([] { return globals().printManager->pageProvider() != nullptr; }, 170))
      << "the preview never came";
  EXPECT_NE(std::dynamic_pointer_cast<PDFPageProvider>(globals().printManager->pageProvider()), nullptr);
  EXPECT_EQ(driver->currentAlert(), nullptr) << "the sign stays after the conversion";
  EXPECT_TRUE(officeProcesses().empty());
}

// On the tablet the album's grid stands beside the list: deleting the album
// takes the grid with it, so nothing of it is left to print.
TEST_F(SharedItemsAppTest, OnTheTabletADeletedAlbumTakesItsGridAlong) {
  fs::create_directories(items / SharedItemController::kImageAlbum);
  test::writePng(items / SharedItemController::kImageAlbum / "1.png", 12);
  launch(ui::DeviceProfile::tabletLandscape());
  ASSERT_TRUE(driver->tap(localized("gallery.title")));
  driver->advance(1);
  auto root = std::dynamic_pointer_cast<HXCustomSplitViewController>(mainNavigation()->rootViewController());
  ASSERT_NE(root, nullptr);
  auto sources = std::dynamic_pointer_cast<HXCustomSplitViewController>(root->detailController());
  ASSERT_NE(sources, nullptr);
  auto screen = std::dynamic_pointer_cast<SharedItemController>(sources->menuController());
  ASSERT_NE(screen, nullptr);
  ASSERT_NE(std::dynamic_pointer_cast<GalleryImagesController>(sources->detailController()), nullptr);

  ASSERT_TRUE(driver->tap("Edit"));
  deleteRow(*screen, SharedItemController::kImageAlbum);
  EXPECT_FALSE(fs::exists(items / SharedItemController::kImageAlbum));
  EXPECT_EQ(std::dynamic_pointer_cast<GalleryImagesController>(sources->detailController()), nullptr)
      << "the deleted album's grid is gone";
  EXPECT_EQ(driver->find("Shared images"), nullptr);
}

// On the tablet the main menu's row shows the list, and the album's grid
// opens in the column beside it.
TEST(SharedItemsTabletTest, TheMenuRowListsTheItemsAndTheAlbumOpensItsGrid) {
  test::TempDir outside("shared-tablet");
  test::ScopedEnv documents("QUORLANE_DOCUMENTS", (outside / "Documents").string());
  test::ScopedEnv groupEnv("QUORLANE_GROUP", (outside / "group").string());
  auto items = outside / "group" / "SharedItems";
  fs::create_directories(items / SharedItemController::kImageAlbum);
  ASSERT_TRUE(test::writeBarsPdf(items / "Report.pdf", 1));
  test::writePng(items / SharedItemController::kImageAlbum / "1.png", 12);
  ScopedVirtualClock clock;
  ScopedGlobals scoped;
  ui::HeadlessDriver driver(ui::DeviceProfile::tabletLandscape());
  auto delegate = std::make_shared<AppDelegate>();
  driver.setRootViewController(delegate->application_didFinishLaunching(true));
  driver.advance(1);

  ASSERT_TRUE(driver.tap("Shared"));
  driver.advance(1);
  ASSERT_NE(driver.find("Report.pdf"), nullptr);
  ASSERT_TRUE(driver.tap(localized("gallery.title")));
  driver.advance(1);
  auto* modal = dynamic_cast<ModalViewController*>(driver.window().rootViewController().get());
  ASSERT_NE(modal, nullptr);
  auto* navigation = dynamic_cast<CustomNavigationController*>(modal->contentController().get());
  ASSERT_NE(navigation, nullptr);
  auto root = std::dynamic_pointer_cast<HXCustomSplitViewController>(navigation->rootViewController());
  ASSERT_NE(root, nullptr);
  auto sources = std::dynamic_pointer_cast<HXCustomSplitViewController>(root->detailController());
  ASSERT_NE(sources, nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<SharedItemController>(sources->menuController()), nullptr);
  auto grid = std::dynamic_pointer_cast<GalleryImagesController>(sources->detailController());
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->cache()->count(), 1u);
}

}  // namespace
}  // namespace quorlane
