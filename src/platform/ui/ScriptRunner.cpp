/*
 * Parses a script and carries it out one line at a time against the headless driver. run numbers
 * the lines and stops at the first line for which runLine returns an error, prefixing that error
 * with the line number. runLine splits the line into words, chooses a command by its first word
 * and its count of arguments, and turns each failed check or driver call into a sentence. If the
 * application has terminated after a line, the run ends without an error.
 */
#include "platform/ui/ScriptRunner.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <variant>
#include <vector>

#include "platform/ui/AlertModel.h"
#include "platform/ui/Application.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/TableView.h"

namespace quorlane::ui {

namespace {

// Splits into words; "quoted text" is one word, with \" and \\ inside.
std::optional<std::vector<std::string>> words(const std::string& line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    if (std::isspace(static_cast<unsigned char>(line[i]))) {
      ++i;
      continue;
    }
    std::string word;
    // A quote starts a word that runs to the next unescaped quote, so the word may hold spaces. A
    // backslash keeps the next character as it is, so "say \"hi\"" becomes the single word say
    // "hi".
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        // A backslash as the last character is kept as a plain backslash; the quote is then still
        // open, and the line fails.
        if (c == '\\' && i < line.size()) {
          word += line[i++];
        } else if (c == '"') {
          closed = true;
          break;
        } else {
          word += c;
        }
      }
      // For example, tap "OK with no closing quote fails as unterminated.
      if (!closed) return std::nullopt;
    } else {
      while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) word += line[i++];
    }
    // An empty quoted string "" still counts as a word, an empty one.
    out.push_back(std::move(word));
  }
  return out;
}

std::optional<double> number(const std::string& text) {
  try {
    size_t used = 0;
    // Accepts only text that stod consumes whole and that is finite: "2.5" passes, while "2s" and
    // "inf" fail. Text that cannot be parsed or is out of range throws and fails too.
    double v = std::stod(text, &used);
    if (used != text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace

ScriptRunner::ScriptRunner(HeadlessDriver& driver, std::ostream& output) : driver_(driver), output_(output) {}

std::optional<std::string> ScriptRunner::run(std::istream& script) {
  std::string line;
  // Every line is counted, blank and comment lines included, so the reported number matches the
  // line in the script.
  int number = 0;
  // A termination left over from earlier would otherwise end this script after its first line.
  Application::shared().clearTerminated();
  driver_.runUntilIdle();
  while (std::getline(script, line)) {
    ++number;
    if (auto error = runLine(line)) return "line " + std::to_string(number) + ": " + *error;
    // The program ended (its window was closed): the rest of the script has
    // nothing to drive.
    if (Application::shared().isTerminated()) return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::string> ScriptRunner::runLine(const std::string& line) {
  auto parsed = words(line);
  if (!parsed) return "unterminated quote";
  auto& w = *parsed;
  // A line of only whitespace gives no words and is skipped like a comment.
  if (w.empty() || w[0].starts_with("#")) return std::nullopt;
  const std::string& command = w[0];
  // Counts the arguments after the command: for tap "OK" 2 there are three words, so arity(2)
  // holds.
  auto arity = [&](size_t n) { return w.size() == n + 1; };
  // A text is on screen in a view or in the alert shown over them.
  auto shows = [&](const std::string& text) {
    if (driver_.find(text)) return true;
    const AlertModel* alert = driver_.currentAlert();
    if (!alert) return false;
    return alert->title == text || alert->message == text ||
           std::any_of(alert->buttons.begin(), alert->buttons.end(), [&](auto& b) { return b.title == text; });
  };
  // The view a script names: `"text"` is the frontmost one, `"text" N` the
  // N-th (from 1) in reading order.
  auto named = [&](size_t at) -> std::variant<View*, std::string> {
    const std::string& text = w[at];
    if (w.size() == at + 1) {
      if (View* v = driver_.find(text)) return v;
      return "nothing on screen shows \"" + text + "\"";
    }
    auto n = number(w[at + 1]);
    // The index must be a whole number of at least 1: "2" picks all[1], while "0", "1.5" and "x"
    // fail.
    if (!n || *n < 1 || *n != std::floor(*n)) return "the index after \"" + text + "\" counts from 1";
    auto all = driver_.findShowing(text);
    if (size_t(*n) > all.size()) {
      return "only " + std::to_string(all.size()) + " views on screen show \"" + text + "\"";
    }
    return all[size_t(*n) - 1];
  };
  // A finger touches the screen once it stands still, as a user's would.
  if (command == "tap" || command == "accessory" || command == "row" || command == "drag") driver_.settle();
  if (command == "tap" && (arity(1) || arity(2))) {
    auto view = named(1);
    if (auto* error = std::get_if<std::string>(&view)) return *error;
    if (!driver_.tap(std::get<View*>(view))) return "cannot tap \"" + w[1] + "\"";
  } else if (command == "accessory" && (arity(1) || arity(2))) {
    auto view = named(1);
    if (auto* error = std::get_if<std::string>(&view)) return *error;
    if (!driver_.tapAccessory(std::get<View*>(view))) return "\"" + w[1] + "\" is not in a row with an accessory";
  } else if (command == "row" && (arity(1) || arity(2))) {
    auto row = number(w[1]);
    // The section defaults to 0 when only a row is given.
    auto section = arity(2) ? number(w[2]) : std::optional<double>(0);
    if (!row || !section || *row < 0 || *section < 0) return "row needs a row and an optional section, from 0";
    TableView* table = driver_.frontTable();
    if (!table) return "no table on screen";
    IndexPath path{int(*section), int(*row)};
    // The bounds are checked before tapping, so a missing row is reported by its numbers: row 5 in
    // a table of 3 rows gives "the table has no row 5".
    if (path.section >= table->numberOfSections() || path.row >= table->numberOfRowsInSection(path.section)) {
      return "the table has no row " + w[1] + (arity(2) ? " in section " + w[2] : "");
    }
    if (!driver_.tap(*table, path)) return "cannot tap row " + w[1];
  } else if (command == "type" && arity(1)) {
    driver_.type(w[1]);
  } else if (command == "return" && arity(0)) {
    driver_.pressReturn();
  } else if (command == "delete" && arity(0)) {
    driver_.deleteBackward();
  } else if (command == "wait" && arity(1)) {
    auto seconds = number(w[1]);
    if (!seconds || *seconds < 0) return "wait needs a number of seconds";
    // Moves the driver's clock on by the given seconds, unlike await, which lets real time pass.
    driver_.advance(*seconds);
  } else if (command == "await" && arity(2)) {
    auto seconds = number(w[2]);
    if (!seconds || *seconds < 0) return "await needs a number of seconds";
    // A program that ends meanwhile shows nothing more.
    auto ended = [] { return Application::shared().isTerminated(); };
    // Also passes when the program ends meanwhile; run then stops after this line without an
    // error.
    if (!driver_.waitFor([&] { return ended() || shows(w[1]); }, *seconds)) {
      return "\"" + w[1] + "\" did not appear within " + w[2] + " s";
    }
  } else if (command == "shot" && arity(1)) {
    if (!driver_.snapshot(w[1])) return "cannot write " + w[1];
  } else if (command == "expect" && arity(1)) {
    if (!shows(w[1])) return "expected \"" + w[1] + "\" on screen";
  } else if (command == "expect-no" && arity(1)) {
    if (shows(w[1])) return "did not expect \"" + w[1] + "\" on screen";
  } else if (command == "answer" && arity(1)) {
    if (!driver_.answerAlert(w[1])) return "no alert button \"" + w[1] + "\"";
  } else if (command == "drag" && (arity(3) || arity(4))) {
    // The last two words are always the distances. For drag "Map" 2 10 -5 they read 10 and -5, and
    // the resize leaves drag "Map" 2, so named(1) sees the index 2.
    auto dx = number(w[w.size() - 2]), dy = number(w[w.size() - 1]);
    if (!dx || !dy) return "drag needs two numbers";
    w.resize(w.size() - 2);
    auto view = named(1);
    if (auto* error = std::get_if<std::string>(&view)) return *error;
    if (!driver_.drag(std::get<View*>(view), *dx, *dy)) return "cannot drag \"" + w[1] + "\"";
  } else if (command == "rotate" && arity(1)) {
    // landscape always means LandscapeLeft.
    if (w[1] == "portrait") driver_.rotate(InterfaceOrientation::Portrait);
    else if (w[1] == "landscape") driver_.rotate(InterfaceOrientation::LandscapeLeft);
    else return "rotate takes portrait or landscape";
  } else if (command == "minimize" && arity(0)) {
    // What the window host reports when the window goes out of sight and
    // comes back.
    Application::shared().enterBackground();
  } else if (command == "restore" && arity(0)) {
    Application::shared().becomeActive();
  } else if (command == "close" && arity(0)) {
    Application::shared().requestClose();
  } else if (command == "dump" && arity(0)) {
    // Flushed, so the tree appears before anything a later line prints.
    output_ << driver_.dump() << std::flush;
  } else {
    // Also reached when a known command has the wrong count of arguments, for example type with no
    // text.
    return "unknown command or wrong arguments: " + line;
  }
  return std::nullopt;
}

}  // namespace quorlane::ui
