#pragma once
// What each program does with its folders at start-up, before it reads or
// writes any of them: relative settings become absolute once, and the
// program's own folders are made owner-only. Built beside Paths (Paths.cpp),
// whose defaults it shares.

#include <filesystem>

namespace quorlane {

class DataFolders {
 public:
  // The program's own folder under the data home ($XDG_DATA_HOME/quorlane),
  // which holds the default Documents and shared container.
  static std::filesystem::path dataFolder();

  // Every folder variable that holds a relative path is made absolute
  // against the working directory, so every later step (and every helper
  // program) sees the same folder. Called first thing, before other threads.
  static void resolveRelativeFolders();
  // The program's own folders (the data folder, and Documents, Temp, Inbox,
  // the shared container, SharedItems and its album where they lie inside
  // it) are made owner-only where they exist. A folder a variable points
  // elsewhere, or a symbolic link, is the user's and keeps its mode.
  static void protectOwnFolders();

  // Whether `path` is `folder` or lies inside it, compared by name once "."
  // and ".." are resolved ("/a/b/" is "/a/b").
  static bool contains(const std::filesystem::path& folder, const std::filesystem::path& path);
};

}  // namespace quorlane
