/*
 * Converts an HXPerson between the login reply's XML, an outgoing XML element and the keyed
 * archive. initWithXml and initWithCoder fill the fields that getXml and encodeWithCoder write,
 * except that getXml leaves out the server id. registerArchiveClass is called from the
 * HXUserProfile constructor, so the class is registered before a profile exists.
 */
#include "connectivity/online/HXPerson.h"

#include <mutex>

#include "core/util/StringUtils.h"
#include "core/util/Utils.h"
#include "core/util/XmlElement.h"
#include "platform/foundation/archive/ArchiveClassRegistry.h"
#include "platform/foundation/archive/KeyedArchiver.h"
#include "platform/foundation/archive/KeyedUnarchiver.h"

namespace quorlane {

std::shared_ptr<HXPerson> HXPerson::initWithXml(const XmlElement& user) {
  auto person = std::make_shared<HXPerson>();
  person->setServerId(intValue(user.getAttribute("id").value_or("")));
  person->setMail(user.childText("mail"));
  person->setLogin(user.childText("login"));
  person->setNick(user.childText("nick"));
  person->setName(user.childText("name"));
  return person;
}

std::shared_ptr<XmlElement> HXPerson::getXml(const std::string& name) const {
  auto element = std::make_shared<XmlElement>(name);
  // A field that is none is still written, as an empty element, so all four children are always
  // present.
  element->appendElement("mail", mail_.value_or(""));
  element->appendElement("login", login_.value_or(""));
  element->appendElement("nick", nick_.value_or(""));
  element->appendElement("name", name_.value_or(""));
  return element;
}

void HXPerson::encodeWithCoder(KeyedArchiver& coder) const {
  coder.encodeInt("serverId", serverId_);
  coder.encodeString("login", login_);
  coder.encodeString("nick", nick_);
  coder.encodeString("name", name_);
  coder.encodeString("mail", mail_);
}

void HXPerson::initWithCoder(KeyedUnarchiver& coder) {
  // An archive without serverId decodes to 0. Missing strings come back as whatever decodeString
  // returns for an absent key.
  serverId_ = coder.decodeInt32("serverId").value_or(0);
  login_ = coder.decodeString("login");
  nick_ = coder.decodeString("nick");
  name_ = coder.decodeString("name");
  mail_ = coder.decodeString("mail");
}

void HXPerson::registerArchiveClass() {
  // call_once makes repeated and concurrent calls register the class only once, although every
  // HXUserProfile constructor calls this.
  static std::once_flag once;
  std::call_once(once, [] {
    ArchiveClassRegistry::shared().registerClass<HXPerson>("HXPerson");
    Utils::configureKeyedArchiverFor("HXPerson", "HX");
  });
}

}  // namespace quorlane
