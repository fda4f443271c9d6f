#pragma once
// Runs a line-based script against the headless driver, so demos and
// end-to-end checks need no C++. A view is named by the text it shows, its
// accessibility label or identifier, or the name of its image; a name alone
// means the frontmost such view, a name and N the N-th (from 1) in reading
// order:
//   tap "name" [N]        tap the view
//   accessory "name" [N]  tap the accessory (detail) button of the row that
//                         holds the view
//   row R [S]             tap row R (from 0) of section S (default 0) of the
//                         frontmost table, scrolling it into view
//   drag "name" [N] DX DY drag from the view by DX, DY points
//   type "text"           type into the focused field
//   return | delete       press Return or Backspace
//   wait SECONDS          move the Clock on
//   await "text" SECONDS  let real time pass until a view or the alert shows the text
//                         (printers answering, jobs running); fail after SECONDS
//   shot FILE             write the screen as PNG
//   expect "text"         fail unless a view or the alert shows the text
//   expect-no "text"      fail if a view or the alert shows the text
//   answer "title"        press a button of the current alert
//   rotate portrait|landscape
//   minimize / restore    the window goes out of sight / comes back
//   close                 close the window as the window manager does; the
//                         program may ask first, and the script stops once
//                         the program has ended
//   dump                  print the visible tree
// Blank lines and lines starting with # are skipped.

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

namespace quorlane::ui {

class HeadlessDriver;

class ScriptRunner {
 public:
  explicit ScriptRunner(HeadlessDriver& driver, std::ostream& output);
  // The first failure as "line N: why", or none when every line passed.
  std::optional<std::string> run(std::istream& script);

 private:
  std::optional<std::string> runLine(const std::string& line);
  HeadlessDriver& driver_;
  std::ostream& output_;
};

}  // namespace quorlane::ui
