/*
 * Parses XML with expat into a tree of XmlElement nodes and writes such trees back out as text.
 * XmlParserDelegate receives expat's callbacks. Each start tag becomes the root or a child of the
 * element on top of its stack, character data collects beside the open element, and the end tag
 * stores that text and pops. elementWithData owns the parser: it installs the delegate and the
 * entity and depth limits, feeds the input in chunks and returns the root only if the whole parse
 * succeeded. Parents own children through shared pointers and children link weakly back; outerXml
 * writes the tree recursively through escapedXmlString.
 */
#include "core/util/XmlElement.h"

// The system library is built with DTD support; this exposes its limits on
// entity expansion.
#ifndef XML_DTD
#define XML_DTD
#endif
#include <expat.h>

#include <algorithm>
#include <climits>

#include "platform/foundation/Log.h"

namespace quorlane {

namespace {

// Service replies nest a few dozen levels at most; the bound keeps a hostile
// document from exhausting the stack when the tree is written or destroyed.
constexpr size_t kMaxDepth = 1000;
// Entity expansion may not grow the document more than this factor once it
// passes the threshold (the "billion laughs" defence of the parser).
constexpr float kMaxAmplification = 100.0f;
constexpr unsigned long long kAmplificationThreshold = 1 << 20;

// The parser's event sink: builds the tree on an element stack.
class XmlParserDelegate {
 public:
  explicit XmlParserDelegate(XML_Parser parser) : parser_(parser) {}

  // Owns the tree while parsing; the stack's raw pointers stay valid because this keeps the root
  // alive, and the root keeps its children.
  std::shared_ptr<XmlElement> root;
  std::string error;

  static void onStart(void* user, const XML_Char* name, const XML_Char** attributes) {
    static_cast<XmlParserDelegate*>(user)->start(name, attributes);
  }
  static void onEnd(void* user, const XML_Char*) {
    auto self = static_cast<XmlParserDelegate*>(user);
    if (self->stack_.empty()) return;
    auto& top = self->stack_.back();
    // All text of the element, including pieces before and after its children, is joined into one
    // string, so "<a>x<b/>y</a>" gives a the text "xy".
    top.element->setInnerText(std::move(top.text));
    self->stack_.pop_back();
  }
  // Character data, CDATA sections included, in arrival order.
  static void onCharacters(void* user, const XML_Char* text, int length) {
    auto self = static_cast<XmlParserDelegate*>(user);
    if (self->stack_.empty()) return;
    self->stack_.back().text.append(text, static_cast<size_t>(length));
  }

 private:
  void start(const XML_Char* name, const XML_Char** attributes) {
    // Checked before the push, so at most kMaxDepth elements are ever open. The stop makes
    // XML_Parse fail, and this message replaces expat's in the log.
    if (stack_.size() >= kMaxDepth) {
      error = "elements nested too deeply";
      XML_StopParser(parser_, XML_FALSE);
      return;
    }
    std::shared_ptr<XmlElement> element;
    if (stack_.empty()) {
      // The first element becomes the root; expat itself rejects a second top-level element.
      element = std::make_shared<XmlElement>(name);
      root = element;
    } else {
      element = stack_.back().element->appendElement(name);
    }
    // Expat passes name and value pairs ended by a null name; each value is copied into the
    // element.
    for (auto a = attributes; a[0] && a[1]; a += 2) element->setAttribute(a[0], std::string(a[1]));
    stack_.push_back({element.get(), {}});
  }

  // The tree owns the elements; the stack only points into it. Character
  // data arrives in many small pieces and is gathered beside its element
  // until the element ends.
  struct Open {
    XmlElement* element;
    std::string text;
  };

  XML_Parser parser_;
  std::vector<Open> stack_;
};

}  // namespace

std::shared_ptr<XmlElement> XmlElement::elementWithData(const Bytes& data) {
  return elementWithData(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

std::shared_ptr<XmlElement> XmlElement::elementWithData(std::string_view data) {
  XML_Parser parser = XML_ParserCreate(nullptr);
  if (!parser) {
    QLOG_ERROR("XML parser could not be created");
    return nullptr;
  }
  XmlParserDelegate delegate(parser);
  XML_SetUserData(parser, &delegate);
  XML_SetElementHandler(parser, &XmlParserDelegate::onStart, &XmlParserDelegate::onEnd);
  XML_SetCharacterDataHandler(parser, &XmlParserDelegate::onCharacters);
  XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
  XML_SetBillionLaughsAttackProtectionMaximumAmplification(parser, kMaxAmplification);
  XML_SetBillionLaughsAttackProtectionActivationThreshold(parser, kAmplificationThreshold);

  bool ok = true;
  do {
    // XML_Parse takes an int length, so large input goes in pieces of at most INT_MAX / 2, and
    // only the last piece is flagged final. Empty input makes one final call with no data, which
    // expat rejects for having no element, so the result is null.
    size_t chunk = std::min<size_t>(data.size(), INT_MAX / 2);
    bool last = chunk == data.size();
    ok = XML_Parse(parser, data.data(), static_cast<int>(chunk), last) == XML_STATUS_OK;
    data.remove_prefix(chunk);
  } while (ok && !data.empty());

  std::shared_ptr<XmlElement> result;
  if (!ok) {
    // The delegate's own reason, set only by the depth limit, takes precedence over expat's error
    // code.
    std::string reason = delegate.error.empty() ? XML_ErrorString(XML_GetErrorCode(parser)) : delegate.error;
    QLOG_ERROR("XML parse error at line {}, column {}: {}", XML_GetCurrentLineNumber(parser),
               XML_GetCurrentColumnNumber(parser), reason);
  } else {
    // A tree is returned only on success; a partial tree from a failed parse is dropped along with
    // the delegate.
    result = std::move(delegate.root);
  }
  // The line and column above are read before the parser is freed.
  XML_ParserFree(parser);
  return result;
}

bool XmlElement::hasAttribute(const std::string& name) const { return attributes_.count(name) != 0; }

std::optional<std::string> XmlElement::getAttribute(const std::string& name) const {
  auto it = attributes_.find(name);
  if (it == attributes_.end()) return std::nullopt;
  return it->second;
}

void XmlElement::setAttribute(const std::string& name, std::optional<std::string> value) {
  if (value) {
    // A present value sets or replaces the attribute; none removes it.
    attributes_[name] = std::move(*value);
  } else {
    attributes_.erase(name);
  }
}

std::shared_ptr<XmlElement> XmlElement::getChild(std::string_view name) const {
  for (const auto& child : children_) {
    // Only the first child with that name is returned.
    if (child->name_ == name) return child;
  }
  return nullptr;
}

std::optional<std::string> XmlElement::childText(std::string_view name) const {
  auto child = getChild(name);
  if (!child) return std::nullopt;
  // A child that exists but has no text gives an empty string, not none.
  return child->innerText_;
}

std::shared_ptr<XmlElement> XmlElement::firstChild() const {
  return children_.empty() ? nullptr : children_.front();
}

std::shared_ptr<XmlElement> XmlElement::rootElement() {
  // shared_from_this requires that this element is already owned by a shared_ptr.
  auto current = shared_from_this();
  while (auto up = current->parent()) current = std::move(up);
  return current;
}

void XmlElement::appendChild(std::shared_ptr<XmlElement> child) {
  if (!child) return;
  // The parent link is weak, so a parent and its child do not keep each other alive.
  child->parent_ = weak_from_this();
  children_.push_back(std::move(child));
}

std::shared_ptr<XmlElement> XmlElement::appendElement(std::string name) {
  auto child = std::make_shared<XmlElement>(std::move(name));
  appendChild(child);
  return child;
}

std::shared_ptr<XmlElement> XmlElement::appendElement(std::string name, std::string text) {
  auto child = appendElement(std::move(name));
  child->innerText_ = std::move(text);
  return child;
}

std::string XmlElement::outerXml() const {
  std::string out;
  appendOuterXml(out);
  return out;
}

void XmlElement::appendOuterXml(std::string& out) const {
  out += '<';
  out += name_;
  for (const auto& [key, value] : attributes_) {
    out += ' ';
    out += key;
    out += "=\"";
    out += escapedXmlString(value, true);
    out += '"';
  }
  // An element with no text and no children is written self-closed, e.g. <a x="1"/>.
  if (innerText_.empty() && children_.empty()) {
    out += "/>";
    return;
  }
  out += '>';
  // Text is written before all children, so mixed content comes out text first: a parsed
  // "<a>x<b/>y</a>" is written as "<a>xy<b/></a>".
  out += escapedXmlString(innerText_, false);
  for (const auto& child : children_) child->appendOuterXml(out);
  out += "</";
  out += name_;
  out += '>';
}

// E.g. with replaceQuotes, a<b & "c" becomes a&lt;b &amp; &quot;c&quot;. Apostrophes are never
// replaced; attribute values are written inside double quotes.
std::string XmlElement::escapedXmlString(std::string_view text, bool replaceQuotes) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"':
        if (replaceQuotes) {
          out += "&quot;";
        } else {
          out += c;
        }
        break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace quorlane
