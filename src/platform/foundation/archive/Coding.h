#pragma once
// What a class implements to be stored in a keyed archive.
//
//   class HXPaper : public Coding {
//    public:
//     void encodeWithCoder(KeyedArchiver& coder) const override {
//       coder.encodeString("name", name_);
//       coder.encodeInt("width", width_);
//     }
//     void initWithCoder(KeyedUnarchiver& coder) override {
//       name_ = coder.decodeString("name").value_or("");
//       width_ = coder.decodeInt32("width").value_or(0);
//     }
//   };
//
//   ArchiveClassRegistry::shared().registerClass<HXPaper>("HXPaper");
//
// Reading makes the object with its default constructor, then calls
// initWithCoder on it. A record that finds its values unusable calls
// coder.failWithError(...), which fails the whole archive.

namespace quorlane {

class KeyedArchiver;
class KeyedUnarchiver;

class Coding {
 public:
  virtual ~Coding() = default;
  virtual void encodeWithCoder(KeyedArchiver& coder) const = 0;
  virtual void initWithCoder(KeyedUnarchiver& coder) = 0;
};

}  // namespace quorlane
