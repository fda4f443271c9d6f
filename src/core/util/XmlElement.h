#pragma once
// A small XML document model: named elements with attributes, child elements
// and character data, parsed from bytes or built in code and written back as
// text. Service requests are built with it and every service reply is read
// through it.
//
// Names are kept exactly as written, namespace prefix included ("soap:Body");
// there is no namespace processing.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.h"

namespace quorlane {

class XmlElement : public std::enable_shared_from_this<XmlElement> {
 public:
  using Attributes = std::map<std::string, std::string>;
  using Children = std::vector<std::shared_ptr<XmlElement>>;

  // The root element of a well-formed document, or null. A document that does
  // not parse to its end gives null and an error line in the log, never the
  // part read so far. DTDs are not loaded, external entities are not resolved
  // and entity expansion is bounded, so replies from the network are safe.
  static std::shared_ptr<XmlElement> elementWithData(std::string_view data);
  static std::shared_ptr<XmlElement> elementWithData(const Bytes& data);

  // Elements are shared: build them with std::make_shared so that
  // appendElement can point the new child's parent at this element.
  XmlElement() = default;
  explicit XmlElement(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const Attributes& attributes() const { return attributes_; }
  void setAttributes(Attributes attributes) { attributes_ = std::move(attributes); }
  const Children& children() const { return children_; }
  void setChildren(Children children) { children_ = std::move(children); }
  std::shared_ptr<XmlElement> parent() const { return parent_.lock(); }
  void setParent(const std::shared_ptr<XmlElement>& parent) { parent_ = parent; }
  const std::string& innerText() const { return innerText_; }
  void setInnerText(std::string text) { innerText_ = std::move(text); }

  bool hasAttribute(const std::string& name) const;
  std::optional<std::string> getAttribute(const std::string& name) const;
  // A value of none removes the attribute.
  void setAttribute(const std::string& name, std::optional<std::string> value);

  // The first direct child of exactly that name (case-sensitive, prefix included).
  std::shared_ptr<XmlElement> getChild(std::string_view name) const;
  std::optional<std::string> childText(std::string_view name) const;
  std::shared_ptr<XmlElement> firstChild() const;
  // The topmost element reached through parent(); this element when it has none.
  std::shared_ptr<XmlElement> rootElement();

  // Appends an element built elsewhere; its parent becomes this element.
  void appendChild(std::shared_ptr<XmlElement> child);
  // Creates, appends and returns a child of that name (with that text).
  std::shared_ptr<XmlElement> appendElement(std::string name);
  std::shared_ptr<XmlElement> appendElement(std::string name, std::string text);

  // The element and its subtree as text: no declaration, no indentation.
  std::string outerXml() const;

  // "&", "<" and ">" escaped, and double quotes too when replaceQuotes is set.
  static std::string escapedXmlString(std::string_view text, bool replaceQuotes);

 private:
  void appendOuterXml(std::string& out) const;

  std::string name_;
  Attributes attributes_;
  Children children_;
  std::weak_ptr<XmlElement> parent_;
  std::string innerText_;
};

}  // namespace quorlane
