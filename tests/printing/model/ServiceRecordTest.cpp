/*
 * Checks how XML service records become printer model objects through each type's initWithXml:
 * printers with their optional details, paper sizes, bins and printer groups. The parse helper
 * records a failure when the XML is malformed. The tests also cover lenient reading of flag and
 * number attributes, and skipping unknown child elements.
 */
#include <gtest/gtest.h>

#include "core/util/XmlElement.h"
#include "printing/model/HXBin.h"
#include "printing/model/HXPaper.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/PrinterGroup.h"

namespace quorlane {
namespace {

std::shared_ptr<XmlElement> parse(std::string_view xml) {
  auto element = XmlElement::elementWithData(xml);
  EXPECT_TRUE(element) << xml;
  return element;
}

TEST(ServiceRecordTest, PrinterElementWithDetails) {
  // The online value has a leading space and sign and still counts as online; the landscape text "
  // 2" is nonzero, so landscape is supported.
  auto printer = HXPrinter::initWithXml(*parse(R"(
    <printer online=" +0yes">
      <title>Front desk</title><location>Lobby</location><public-id>AB12</public-id>
      <details>
        <landscape> 2</landscape>
        <capabilities color="true"/>
        <paper-formats>
          <paper-format format="A4" width="2100" height="2970" name="A4 sheet"/>
          <paper format="custom" width="0" height="2970">Roll</paper>
          <unknown format="x"/>
        </paper-formats>
        <bins><bin bin="2" name="Tray 2"/><bin bin="1">Manual</bin><other bin="9"/></bins>
      </details>
    </printer>)"));
  EXPECT_EQ(printer->type(), HXPrinter::kTypeInet);
  EXPECT_TRUE(printer->online());
  EXPECT_EQ(printer->title(), "Front desk");
  EXPECT_EQ(printer->description(), "Lobby");
  EXPECT_EQ(printer->publicId(), "AB12");
  EXPECT_TRUE(printer->hasLandscape());
  EXPECT_TRUE(printer->hasColor());
  // The unknown element among the paper formats is skipped. A paper's title comes from its name
  // attribute or else its text, and zero width makes it custom.
  ASSERT_EQ(printer->papers().size(), 2u);
  EXPECT_EQ(printer->papers()[0]->title(), "A4 sheet");
  EXPECT_FALSE(printer->papers()[0]->custom());
  EXPECT_EQ(printer->papers()[1]->title(), "Roll");
  EXPECT_TRUE(printer->papers()[1]->custom());
  ASSERT_EQ(printer->bins().size(), 2u);
  EXPECT_EQ(printer->bins()[0]->serverId(), "2");
  EXPECT_EQ(printer->bins()[0]->title(), "Tray 2");
  EXPECT_EQ(printer->bins()[1]->title(), "Manual");
  // Printers built from XML default to 300 dpi and have no address or driver.
  EXPECT_EQ(printer->dpi(), 300);
  EXPECT_FALSE(printer->address());
  EXPECT_FALSE(printer->driver());
}

TEST(ServiceRecordTest, PrinterElementWithoutDetailsOrWithZeroLandscape) {
  auto bare = HXPrinter::initWithXml(*parse("<printer><title>T</title></printer>"));
  EXPECT_EQ(bare->type(), HXPrinter::kTypeInet);
  // Without an online attribute a printer is offline, and without details it has no landscape, no
  // color and no papers.
  EXPECT_FALSE(bare->online());
  EXPECT_FALSE(bare->publicId());
  EXPECT_FALSE(bare->hasLandscape());
  EXPECT_FALSE(bare->hasColor());
  EXPECT_TRUE(bare->papers().empty());

  auto flat = HXPrinter::initWithXml(*parse(
      R"(<printer online="no"><details><landscape>0</landscape><capabilities color="0"/></details></printer>)"));
  EXPECT_FALSE(flat->hasLandscape());
  EXPECT_FALSE(flat->hasColor());
}

TEST(ServiceRecordTest, PaperSizeAndCustomMark) {
  struct Case {
    const char* xml;
    bool custom;
  } cases[] = {
      {R"(<paper format="A4" width="2100" height="2970" custom="no"/>)", false},
      {R"(<paper format="A4" width="2100" height="2970" custom="1"/>)", true},
      {R"(<paper format="R" width="0" height="2970" custom="false"/>)", true},
      {R"(<paper format="R" width="2100" custom="false"/>)", true},
  };
  // An explicit custom flag decides only when width and height are both present and nonzero; zero
  // width or missing height makes the paper custom even with custom="false".
  for (const auto& c : cases) EXPECT_EQ(HXPaper::initWithXml(*parse(c.xml))->custom(), c.custom) << c.xml;

  auto paper = HXPaper::initWithXml(*parse(R"(<paper-format format="LTR" width=" 2159mm" height="2794">Letter</paper-format>)"));
  EXPECT_EQ(paper->serverId(), "LTR");
  // " 2159mm" reads as 2159: leading space and trailing text are ignored.
  EXPECT_EQ(paper->width(), 2159);
  EXPECT_EQ(paper->height(), 2794);
  EXPECT_EQ(paper->title(), "Letter");
  // Display width is 0 when the element gives none.
  EXPECT_EQ(paper->displayWidth(), 0);
}

TEST(ServiceRecordTest, PrinterGroupFromItsElement) {
  auto group = PrinterGroup::initWithXml(*parse(R"(<group id="17" name="Floor 2"/>)"));
  // The id attribute becomes the group's numeric server id.
  EXPECT_EQ(group->serverId(), 17);
  EXPECT_EQ(group->name(), "Floor 2");
}

}  // namespace
}  // namespace quorlane
