// Which fetched files may be printed and how, where they are written, and
// the small codecs of the cloud clients.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/kits/signin/OAuth.h"
#include "platform/ui/Image.h"
#include "sources/cloud/CloudServicesHelper.h"
#include "sources/gmail/GmailHelper.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

namespace fs = std::filesystem;

// The whole file is read as raw bytes; a file that cannot be opened gives an empty string.
std::string contentsOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(CloudServicesHelperTest, ExtensionsDecideFetchingAndIcons) {
  struct Case {
    const char* name;
    bool fetchable;
    const char* icon;
  };
  // The cases check that extensions match regardless of case, that a leading path is ignored, that
  // a name with no extension gets the folder icon, and that .txt has an icon but is not fetchable.
  const Case cases[] = {
      {"Photo.JPG", true, "icon_image"},        {"scan.tif", true, "icon_image"},
      {"Report.PDF", true, "icon_pdf"},         {"/a/b/letter.docx", true, "icon_word"},
      {"sheet.xls", true, "icon_excel"},        {"talk.pptx", true, "icon_powerpoint"},
      {"notes.txt", false, "icon_plain_text"},  {"archive.zip", false, "icon_blank"},
      {"README", false, "icon_folder"},         {"file.doc", true, "icon_word"},
  };
  auto& helper = CloudServicesHelper::shared();
  for (const auto& c : cases) {
    EXPECT_EQ(helper.canStartDownloadFileWithType(c.name), c.fetchable) << c.name;
    EXPECT_EQ(helper.nameForImage(c.name), c.icon) << c.name;
    // Every icon name that is returned must load a real image, not the placeholder.
    EXPECT_FALSE(ui::Image::imageNamed(c.icon)->isPlaceholder()) << c.icon;
  }
  EXPECT_TRUE(helper.isFolder("application/vnd.google-apps.folder"));
  EXPECT_TRUE(helper.isFolder("album"));
  // isFolder is case-sensitive, so "Folder" does not match.
  EXPECT_FALSE(helper.isFolder("Folder"));
  EXPECT_TRUE(helper.msOfficeFileType("docx"));
  // msOfficeFileType takes a bare extension, and its matching is case-sensitive.
  EXPECT_FALSE(helper.msOfficeFileType("DOCX"));
}

class SaveToTempTest : public ::testing::Test {
 protected:
  // Each test gets fresh documents, and Temp sits inside them.
  test::TempDir documents{"cloud-docs"};
  test::ScopedEnv documentsEnv{"QUORLANE_DOCUMENTS", documents.path().string()};
  test::ScopedEnv tempEnv{"QUORLANE_TEMP", (documents.path() / "Temp").string()};
  fs::path temp() const { return documents.path() / "Temp"; }
};

TEST_F(SaveToTempTest, AServiceNameStaysOneFileInTempAndNeverReplacesAnother) {
  // The ".." parts must not lift the file out of Temp; nothing may appear in documents itself.
  auto first = CloudServicesHelper::saveToTemp("../../evil.pdf", bytes("one"));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->parent_path(), temp());
  EXPECT_FALSE(fs::exists(documents.path() / "evil.pdf"));
  auto second = CloudServicesHelper::saveToTemp("../../evil.pdf", bytes("two"));
  ASSERT_TRUE(second);
  // A second save under the same name gets its own path and leaves the first file's contents as
  // they were.
  EXPECT_NE(*first, *second);
  EXPECT_EQ(contentsOf(*first), "one");
  EXPECT_EQ(contentsOf(*second), "two");
  // An embedded slash, "..", "." and the empty name each still yield one file directly in Temp.
  for (const char* name : {"a/b.pdf", "..", ".", ""}) {
    auto saved = CloudServicesHelper::saveToTemp(name, bytes("x"));
    ASSERT_TRUE(saved) << name;
    EXPECT_EQ(saved->parent_path(), temp()) << name;
  }
  // Nothing half-written is left behind.
  for (const auto& entry : fs::directory_iterator(temp())) {
    // After all the saves, Temp must hold no entry whose name starts with a dot.
    EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
  }
}

TEST_F(SaveToTempTest, TheProgramsOwnNameReplacesTheLastFile) {
  // With the third argument true, the same name maps to the same path and the later save
  // overwrites the earlier one.
  ASSERT_TRUE(CloudServicesHelper::saveToTemp("converted.pdf", bytes("first"), true));
  auto again = CloudServicesHelper::saveToTemp("converted.pdf", bytes("second"), true);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, temp() / "converted.pdf");
  EXPECT_EQ(contentsOf(*again), "second");
}

TEST(GmailHelperTest, PrintableAttachmentsGoByTheTypeOfTheirExtension) {
  const std::pair<const char*, bool> cases[] = {
      {"report.pdf", true}, {"Photo.JPEG", true}, {"scan.tiff", true}, {"letter.docx", true},
      {"old.doc", true},    {"deck.ppt", true},   {"notes.txt", false}, {"archive.zip", false},
      {"", false},          {"pdf", false},
  };
  for (const auto& [name, printable] : cases) EXPECT_EQ(GmailHelper::messageHasAttachment(name), printable) << name;
}

TEST(OAuthTest, UrlSafeBase64AndRedirectParameters) {
  // This input uses the URL-safe alphabet, and the assertion checks the exact decoded bytes.
  auto decoded = kits::decodeBase64Url("PGI-aGk_PC9iPg");
  ASSERT_TRUE(decoded);
  EXPECT_EQ(std::string(decoded->begin(), decoded->end()), "<b>hi?</b>");
  // Trailing padding is optional, so the padded and unpadded forms decode alike.
  EXPECT_EQ(kits::decodeBase64Url("aGk="), kits::decodeBase64Url("aGk"));
  EXPECT_FALSE(kits::decodeBase64Url("a+b/"));  // the standard alphabet is not this one
  // One character cannot encode a full byte, so it is rejected.
  EXPECT_FALSE(kits::decodeBase64Url("a"));

  // The parameter is found in the fragment as well as in the query, and its value is
  // percent-decoded.
  EXPECT_EQ(kits::urlParameter("db-key://2/token#access_token=a%2Bb&uid=1", "access_token"), "a+b");
  EXPECT_EQ(kits::urlParameter("app:/redirect?state=x&code=4%2F0A", "code"), "4/0A");
  // The key must match whole, so "xcode" is not "code", and the result is an empty optional.
  EXPECT_FALSE(kits::urlParameter("app:/redirect?xcode=1", "code"));
}

}  // namespace
}  // namespace quorlane
