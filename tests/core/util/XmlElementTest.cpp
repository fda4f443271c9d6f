/*
 * Tests XmlElement, which parses text into a tree of elements, answers queries on it, and can also
 * build a tree and write it back as text. elementWithData gives none for malformed or hostile
 * input and logs a parse error. Element names keep their namespace prefix, and each child links to
 * its parent, so rootElement can walk up to the top. outerXml writes an element's collected text
 * before its child elements.
 */
#include <gtest/gtest.h>

#include "core/util/XmlElement.h"
#include "support/CapturingLogSink.h"

namespace quorlane {
namespace {

TEST(XmlElementTest, ParsesAReplyAndAnswersItsQueries) {
  // Entities in attribute values and in text are decoded, including a numeric character reference.
  auto root = XmlElement::elementWithData(
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
      "<soap:Envelope xmlns:soap=\"urn:s\"><soap:Body><Reply id=\"7\" kind=\"a&amp;b\">"
      "<Name>Tom &amp; Jerry</Name><Name>second</Name><Code>&#x41;&lt;</Code></Reply></soap:Body></soap:Envelope>");
  ASSERT_TRUE(root);
  EXPECT_EQ(root->name(), "soap:Envelope");
  EXPECT_EQ(root->getAttribute("xmlns:soap"), "urn:s");
  // Lookups match the full prefixed name, so "Body" finds nothing.
  EXPECT_FALSE(root->getChild("Body")) << "names keep their prefix";
  auto reply = root->getChild("soap:Body")->getChild("Reply");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->getAttribute("kind"), "a&b");
  EXPECT_TRUE(reply->hasAttribute("id"));
  EXPECT_FALSE(reply->getAttribute("missing"));
  EXPECT_EQ(reply->childText("Name"), "Tom & Jerry") << "the first child of that name";
  EXPECT_EQ(reply->childText("Code"), "A<");
  EXPECT_FALSE(reply->childText("Nothing"));
  EXPECT_EQ(reply->firstChild()->name(), "Name");
  EXPECT_EQ(reply->parent()->name(), "soap:Body");
  // rootElement follows parent links up to the same shared object that was returned by the parse.
  EXPECT_EQ(reply->getChild("Name")->rootElement(), root);
}

TEST(XmlElementTest, TextJoinsCharacterDataCdataAndWhitespaceBetweenChildren) {
  auto root = XmlElement::elementWithData("<a>\n  <b>x</b>\n  tail<![CDATA[<raw> & ]]></a>");
  ASSERT_TRUE(root);
  // innerText joins only this element's own text nodes, including whitespace between children and
  // CDATA content; the child's "x" is not included.
  EXPECT_EQ(root->innerText(), "\n  \n  tail<raw> & ");
  EXPECT_EQ(root->getChild("b")->innerText(), "x");
  // Because collected text is written first, the order of mixed content is not kept, and the CDATA
  // is escaped as ordinary text.
  EXPECT_EQ(root->outerXml(), "<a>\n  \n  tail&lt;raw&gt; &amp; <b>x</b></a>")
      << "the parent's text is written before its children";
}

TEST(XmlElementTest, BrokenDocumentsGiveNoneAndAnErrorLine) {
  auto sink = test::CapturingLogSink::install();
  // Covers empty input, no markup, an unclosed element, a wrong closing tag, a repeated attribute
  // and two root elements.
  for (const char* text : {"", "no markup", "<a><b>cut off", "<a></b>", "<a x=\"1\" x=\"2\"/>", "<a/><b/>"}) {
    EXPECT_FALSE(XmlElement::elementWithData(std::string(text))) << text;
  }
  EXPECT_TRUE(sink->contains("XML parse error"));
}

TEST(XmlElementTest, HostileDocumentsAreRefused) {
  // Entity expansion far beyond the input, an external entity and absurd nesting.
  std::string laughs = "<!DOCTYPE l [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">";
  char previous = 'a';
  // Each entity from b to k holds ten references to the one before it; the ten '&' placeholder
  // marks where they are spliced in.
  for (char name = 'b'; name <= 'k'; ++name, ++previous) {
    laughs += std::string("<!ENTITY ") + name + " \"" + std::string(10, '&') + "\">";
    std::string refs;
    for (int i = 0; i < 10; ++i) refs += std::string("&") + previous + ";";
    laughs.replace(laughs.rfind(std::string(10, '&')), 10, refs);
  }
  // Ten levels of tenfold expansion mean &k; would expand to 10^10 copies of a's text.
  laughs += "]><l>&k;</l>";
  EXPECT_FALSE(XmlElement::elementWithData(laughs));

  auto external = XmlElement::elementWithData(
      "<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><x>&e;</x>");
  // The parse may succeed or fail here; if it succeeds, the entity must expand to nothing.
  if (external) {
    EXPECT_EQ(external->innerText(), "") << "external entities are never read";
  }

  std::string deep;
  // 5000 nested elements must be refused.
  for (int i = 0; i < 5000; ++i) deep += "<d>";
  for (int i = 0; i < 5000; ++i) deep += "</d>";
  EXPECT_FALSE(XmlElement::elementWithData(deep));
}

TEST(XmlElementTest, BuildsAndWritesEscapedText) {
  auto envelope = std::make_shared<XmlElement>("soap:Envelope");
  envelope->setAttribute("xmlns:soap", std::string("urn:\"q\"&<>"));
  auto body = envelope->appendElement("soap:Body");
  // In text only &, < and > are escaped, while quotes stay; an element with no text is written
  // self-closing, and whitespace-only text is kept.
  body->appendElement("Login", "a&b \"c\" <d>");
  body->appendElement("Empty");
  body->appendElement("Blank", "  ");
  auto adopted = std::make_shared<XmlElement>("Adopted");
  // Adopting a child sets its parent, so rootElement reaches the envelope.
  body->appendChild(adopted);
  EXPECT_EQ(adopted->parent(), body);
  EXPECT_EQ(adopted->rootElement(), envelope);
  EXPECT_EQ(envelope->outerXml(),
            "<soap:Envelope xmlns:soap=\"urn:&quot;q&quot;&amp;&lt;&gt;\"><soap:Body>"
            "<Login>a&amp;b \"c\" &lt;d&gt;</Login><Empty/><Blank>  </Blank><Adopted/></soap:Body></soap:Envelope>");

  // Setting nullopt removes the attribute instead of storing an empty value.
  envelope->setAttribute("xmlns:soap", std::nullopt);
  EXPECT_FALSE(envelope->hasAttribute("xmlns:soap"));
  // Existing entities are not recognised, so "&amp;" is escaped again; with false, the quote
  // characters are left as they are.
  EXPECT_EQ(XmlElement::escapedXmlString("&amp;'\"", false), "&amp;amp;'\"");
}

TEST(XmlElementTest, WrittenTreesParseBackEqual) {
  auto root = std::make_shared<XmlElement>("r");
  root->setAttribute("k", std::string("v \"&\" ü"));
  root->appendElement("c", "1 < 2 & 3 > 2");
  auto again = XmlElement::elementWithData(root->outerXml());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->getAttribute("k"), root->getAttribute("k"));
  EXPECT_EQ(again->childText("c"), "1 < 2 & 3 > 2");
  // Writing the re-parsed tree gives the same text, so write and parse round-trip exactly.
  EXPECT_EQ(again->outerXml(), root->outerXml());
}

}  // namespace
}  // namespace quorlane
