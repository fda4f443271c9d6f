#pragma once
// The person logged in to the online printing service, as the login reply
// describes them. Kept in memory by the session; archivable under the name
// "Person".

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/archive/Coding.h"

namespace quorlane {

class XmlElement;

class HXPerson : public Coding {
 public:
  HXPerson() = default;
  // From the reply's `user` element; absent parts stay empty, no id gives 0.
  static std::shared_ptr<HXPerson> initWithXml(const XmlElement& user);
  // An element of that name with mail, login, nick and name, in that order.
  std::shared_ptr<XmlElement> getXml(const std::string& name) const;

  void encodeWithCoder(KeyedArchiver& coder) const override;
  void initWithCoder(KeyedUnarchiver& coder) override;
  static void registerArchiveClass();

  int32_t serverId() const { return serverId_; }
  void setServerId(int32_t value) { serverId_ = value; }
  const std::optional<std::string>& login() const { return login_; }
  void setLogin(std::optional<std::string> value) { login_ = std::move(value); }
  const std::optional<std::string>& nick() const { return nick_; }
  void setNick(std::optional<std::string> value) { nick_ = std::move(value); }
  const std::optional<std::string>& name() const { return name_; }
  void setName(std::optional<std::string> value) { name_ = std::move(value); }
  const std::optional<std::string>& mail() const { return mail_; }
  void setMail(std::optional<std::string> value) { mail_ = std::move(value); }

 private:
  int32_t serverId_ = 0;
  std::optional<std::string> login_;
  std::optional<std::string> nick_;
  std::optional<std::string> name_;
  std::optional<std::string> mail_;
};

}  // namespace quorlane
