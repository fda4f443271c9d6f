// The type choice, the image and text operations and the names of shared items.

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

#include "extension/DocumentOperation.h"
#include "extension/ImageOperation.h"
#include "extension/OperationQueue.h"
#include "extension/RecordingDelegate.h"
#include "extension/SharedNames.h"
#include "extension/TextOperation.h"
#include "platform/foundation/TypeIdentifiers.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/ImageDecoder.h"
#include "sources/photos/PhotoFixtures.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

namespace fs = std::filesystem;

using test::RecordingDelegate;

std::shared_ptr<ItemProvider> providerOf(std::vector<std::string> types, SharedItem item) {
  auto provider = std::make_shared<ItemProvider>();
  for (auto& type : types) provider->registerItem(type, [item](std::string&) { return item; });
  return provider;
}

// 4 by 3 pixels is enough for the stored JPEG to decode again, which is all the image tests below
// check.
gfx::Image redImage() {
  gfx::Image image = gfx::Image::create(4, 3);
  return image;
}

// groupEnv is declared after group, so the folder exists before QUORLANE_GROUP points
// Paths::sharedContainer() at it, and every test's shared items land in its own temporary folder.
class ItemOperationTest : public ::testing::Test {
 protected:
  // Runs each operation on a serial queue, as the extension does.
  void run(std::vector<std::shared_ptr<ProviderOperation>> operations) {
    // One worker keeps the operations in the order given, so a later item sees the names an
    // earlier one took.
    extension::OperationQueue queue(1);
    for (auto& operation : operations) {
      ASSERT_NE(operation, nullptr);
      // The delegate is set before queueing, or an operation's error would go unrecorded and the
      // error checks would find nothing.
      operation->setOperationDelegate(delegate);
      queue.addOperation(operation);
    }
    queue.waitUntilAllOperationsAreFinished();
  }
  fs::path shared() const { return Paths::sharedContainer() / "SharedItems"; }

  test::TempDir group{"qfpext-group"};
  test::ScopedEnv groupEnv{"QUORLANE_GROUP", group.path().string()};
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

// Worked from the table: {PNG, JPEG} expects JPEG as an image, {BMP, FileURL} expects BMP,
// {PropertyList, URL} and {PlainText, URL} expect URL, a lone FileURL is handled as URL, and an
// unknown type gives no operation at all.
TEST(TypeChoice, PicksTheFirstImageTypeElseTheLastDocumentType) {
  struct Case {
    std::vector<std::string> types;
    std::string expectedType;  // empty: no operation
    bool image;
  };
  const Case cases[] = {
      {{uttype::kPNG, uttype::kJPEG}, uttype::kJPEG, true},
      {{uttype::kBMP, uttype::kFileURL}, uttype::kBMP, true},
      {{uttype::kPropertyList, uttype::kURL}, uttype::kURL, false},
      {{uttype::kFileURL}, uttype::kURL, false},  // a file URL is a URL too
      {{uttype::kPlainText}, uttype::kPlainText, false},
      {{uttype::kPlainText, uttype::kURL}, uttype::kURL, false},
      {{uttype::kPropertyList}, uttype::kPropertyList, false},
      {{"com.example.unknown"}, "", false},
  };
  for (const auto& c : cases) {
    // Every case loads the same text "x", so only the list of types decides the choice.
    auto operation = ProviderOperation::initWithItemProvider(providerOf(c.types, std::string("x")));
    if (c.expectedType.empty()) {
      EXPECT_EQ(operation, nullptr);
      continue;
    }
    ASSERT_NE(operation, nullptr) << c.expectedType;
    EXPECT_EQ(operation->typeIdentifier(), c.expectedType);
    // The dynamic_cast tells an ImageOperation apart from the document and text operations.
    EXPECT_EQ(dynamic_cast<ImageOperation*>(operation.get()) != nullptr, c.image) << c.expectedType;
  }
}

TEST_F(ItemOperationTest, ImageObjectsAreStoredAsJpegUnderFreeNames) {
  auto provider = providerOf({uttype::kPNG}, redImage());
  // Both operations share one provider and queue; the second finds 1.jpeg taken and stores
  // 1-1.jpeg.
  run({ProviderOperation::initWithItemProvider(provider), ProviderOperation::initWithItemProvider(provider)});
  EXPECT_TRUE(delegate->errors.empty());
  for (const char* name : {"1.jpeg", "1-1.jpeg"}) {
    auto bytes = test::readFile(shared() / "Album.imgprint" / name);
    EXPECT_FALSE(gfx::ImageDecoder::decode(std::vector<uint8_t>(bytes.begin(), bytes.end())).isNull()) << name;
  }
}

TEST_F(ItemOperationTest, ImageFilesAreCopiedByteForByteUnderTheirNamesAndTheAlbumComesBack) {
  test::writePng(group / "shot.png", 6);
  test::writePng(group / "noext", 7);
  run({ProviderOperation::initWithItemProvider(
      providerOf({uttype::kPNG}, ItemURL{"file://x", group / "shot.png"}))});
  EXPECT_EQ(test::readFile(shared() / "Album.imgprint" / "shot.png"), test::readFile(group / "shot.png"));
  fs::remove_all(shared() / "Album.imgprint");
  // A file without extension under the JPEG type is stored as "noext.", the name the free-name
  // search ends with a dot.
  run({ProviderOperation::initWithItemProvider(providerOf({uttype::kJPEG}, ItemURL{"file://y", group / "noext"}))});
  EXPECT_TRUE(delegate->errors.empty());
  EXPECT_EQ(test::readFile(shared() / "Album.imgprint" / "noext."), test::readFile(group / "noext"));
  // Removing the album and storing again shows the folder is made anew and holds only the new
  // file.
  EXPECT_FALSE(fs::exists(shared() / "Album.imgprint" / "shot.png"));
}

// The three errors must arrive in run order, and afterwards only folders may remain under
// SharedItems.
TEST_F(ItemOperationTest, ItemsThatCannotBeStoredReportAnErrorAndLeaveNothing) {
  // Bytes under an image type are no image object and no address.
  run({ProviderOperation::initWithItemProvider(providerOf({uttype::kPNG}, std::string("\x89PNG")))});
  // A missing source file.
  run({ProviderOperation::initWithItemProvider(
      providerOf({uttype::kFileURL}, ItemURL{"file:///gone", group / "gone.pdf"}))});
  // A provider whose load fails.
  auto failing = std::make_shared<ItemProvider>();
  // A failing load sets its error and returns an empty item; the operation passes that message on
  // unchanged.
  failing->registerItem(uttype::kPlainText, [](std::string& error) -> SharedItem {
    error = "The host took the item back.";
    return std::monostate{};
  });
  run({ProviderOperation::initWithItemProvider(failing)});
  ASSERT_EQ(delegate->errors.size(), 3u);
  EXPECT_EQ(delegate->errors[0], "Could not save file");
  EXPECT_EQ(delegate->errors[1], "Could not save file gone.pdf: No such file or directory.");
  EXPECT_EQ(delegate->errors[2], "The host took the item back.");
  for (auto& entry : fs::recursive_directory_iterator(shared())) {
    EXPECT_TRUE(entry.is_directory()) << entry.path();
  }
}

// With a plain file named SharedItems, the image and the text operation each fail with their
// would-be name and the reason, and the file stays untouched.
TEST_F(ItemOperationTest, AMissingSharedFolderIsReportedNotDone) {
  // A file where the folder should be: nothing can be stored below it.
  test::writeFile(group / "SharedItems", "in the way");
  auto text = std::make_shared<TextOperation>();
  text->setItemProvider(providerOf({uttype::kPlainText}, std::string("note")));
  text->setTypeIdentifier(uttype::kPlainText);
  run({ProviderOperation::initWithItemProvider(providerOf({uttype::kPNG}, redImage())), text});
  EXPECT_EQ(delegate->errors, (std::vector<std::string>{"Could not save file 1.jpeg: Not a directory.",
                                                        "Could not save file note.txt: Not a directory."}));
  EXPECT_EQ(test::readFile(group / "SharedItems"), "in the way");
}

// "\nShopping list: eggs" loses its leading newline, is cut to 15 characters, "Shopping list: ",
// then trimmed to "Shopping list:"; "\n\n" leaves nothing and falls back to Document, while both
// files keep the text as given.
TEST_F(ItemOperationTest, TextIsSavedUnderItsTrimmedBeginning) {
  auto text = std::make_shared<TextOperation>();
  text->setItemProvider(providerOf({uttype::kPlainText}, std::string("\nShopping list: eggs\nmilk")));
  text->setTypeIdentifier(uttype::kPlainText);
  auto hidden = std::make_shared<TextOperation>();
  hidden->setItemProvider(providerOf({uttype::kPlainText}, std::string("\n\n")));
  hidden->setTypeIdentifier(uttype::kPlainText);
  run({text, hidden});
  EXPECT_EQ(test::readFile(shared() / "Shopping list:.txt"), "\nShopping list: eggs\nmilk");
  EXPECT_EQ(test::readFile(shared() / "Document.txt"), "\n\n");
}

TEST(SharedNamesTest, NamesComeFromTheContentSafely) {
  // The prefix counts characters, not bytes: "Ünïcödé charact" is 15 characters, though its
  // accented letters take two bytes each.
  EXPECT_EQ(SharedNames::prefix("Ünïcödé characters count"), "Ünïcödé charact");
  EXPECT_EQ(SharedNames::firstLine(SharedNames::prefix("Hi\nthere")), "Hi");
  EXPECT_EQ(SharedNames::withoutSlashes("a/b\\c"), "abc");
  EXPECT_EQ(SharedNames::fallback(""), "Document");
  EXPECT_EQ(SharedNames::fallback(".."), "Document");
  struct Case {
    const char* text;
    std::optional<std::string> host;
  };
  // The host keeps its case and loses the scheme, user, port and IPv6 brackets; text with no
  // http(s) scheme, an empty host or a space yields no host.
  const Case cases[] = {
      {"https://example.org/a?b", "example.org"},
      {"HTTP://user@Example.org:8080", "Example.org"},
      {"http://[::1]:80/", "::1"},
      {"hello", std::nullopt},
      {"mailto:someone@example.org", std::nullopt},
      {"http:///path", std::nullopt},
      {"https://example.org/with space", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(SharedNames::webHost(c.text), c.host) << c.text;
}

// A linked document is named by its server, else its address; what a server
// suggests is a name, never a path, and only documents are taken.
TEST(SharedNamesTest, ALinkedDocumentIsNamedSafelyAfterItsServerOrAddress) {
  struct Case {
    const char* url;
    const char* suggested;
    const char* type;
    std::optional<std::string> name;
  };
  const Case cases[] = {
      {"https://example.org/a/Report.PDF?x=1#top", "", "application/octet-stream", "Report.PDF"},
      {"https://example.org/a/b%2F..%2Fplan%20B.pdf", "", "application/pdf", "plan B.pdf"},
      {"https://example.org/get", "../../../etc/passwd", "application/pdf", "passwd.pdf"},
      {"https://example.org/get", "C:\\Users\\me\\notes.docx", "", "notes.docx"},
      {"https://example.org/get", "..", "application/msword", "get.doc"},
      {"https://example.org/", "line\nbreak.xlsx", "", "linebreak.xlsx"},
      {"https://example.org/", "", "application/pdf", "example.org.pdf"},
      {"https://example.org/photos.zip", "", "application/zip", std::nullopt},
      {"https://example.org/tool", "setup.exe", "application/octet-stream", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SharedNames::linkedDocumentName(c.url, c.suggested, c.type), c.name) << c.url << " " << c.suggested;
  }
}

}  // namespace
}  // namespace quorlane
