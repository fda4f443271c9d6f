#pragma once
// Every location the program reads or writes. Each can be set through the
// environment, so tests and scripts never touch a home folder:
//   QUORLANE_DOCUMENTS  Documents (default $XDG_DATA_HOME/quorlane/Documents)
//   QUORLANE_TEMP       Documents/Temp
//   QUORLANE_INBOX      Documents/Inbox
//   QUORLANE_GROUP      the container shared with qfpext ($XDG_DATA_HOME/quorlane/group)
//   QUORLANE_RESOURCES  the bundle resources (resources/ next to the program)
//   QUORLANE_PICTURES   the photo library folder ($XDG_PICTURES_DIR or ~/Pictures)

#include <filesystem>
#include <optional>
#include <string>

namespace quorlane {

class Paths {
 public:
  static std::filesystem::path documents();
  static std::filesystem::path temp();
  // Temp when no setting names one: "Temp" in Documents.
  static std::filesystem::path defaultTemp();
  // Makes temp() `folder` for the rest of the run, whatever QUORLANE_TEMP
  // names: the start found that folder unfit for the program's files (it
  // holds the user's content).
  static void useTemp(const std::filesystem::path& folder);
  static std::filesystem::path inbox();
  static std::filesystem::path sharedContainer();
  // The shared container's "SharedItems", where qfpext leaves what is shared.
  static std::filesystem::path sharedItems();
  static std::filesystem::path resources();
  static std::filesystem::path pictures();
  // A file of the bundle resources.
  static std::filesystem::path resource(const std::string& name) { return resources() / name; }

  // Creates `dir` and its parents when missing; answers an error text on
  // failure (also when a file or a link to nothing has its name, or it
  // cannot be written to). Folders it makes for Documents, Temp, Inbox or
  // inside them are owner-only.
  static std::optional<std::string> ensureDirectory(const std::filesystem::path& dir);
  // Whether `dir` is Documents, Temp, Inbox or lies inside one of them.
  static bool isPrivate(const std::filesystem::path& dir);

 private:
  static std::filesystem::path dataHome();
};

}  // namespace quorlane
