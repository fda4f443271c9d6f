#include "sources/twitter/FormPairs.h"

namespace quorlane {

std::vector<std::string> splitText(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  size_t start = 0;
  while (true) {
    size_t end = text.find(separator, start);
    pieces.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return pieces;
    start = end + 1;
  }
}

std::map<std::string, std::string> formPairs(std::string_view text) {
  std::map<std::string, std::string> pairs;
  for (const auto& part : splitText(text, '&')) {
    auto pieces = splitText(part, '=');
    if (pieces.size() == 2) pairs[pieces[0]] = pieces[1];
  }
  return pairs;
}

}  // namespace quorlane
