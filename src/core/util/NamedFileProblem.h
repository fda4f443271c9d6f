#pragma once
// What both programs tell a user about a file they named that is no file to
// read, in the same words.

#include <string>

namespace quorlane {

class NamedFileProblem {
 public:
  // "The file NAME does not exist."
  static std::string doesNotExist(const std::string& name);
  // "The item NAME is not a file." (a folder, say)
  static std::string notAFile(const std::string& name);
  // "Nothing was written into the pipe NAME within SECONDS s." (a named pipe
  // whose writer never came)
  static std::string nothingWritten(const std::string& name, double seconds);
  // Why a picture yields no page, from the decoder's error: over the pixel
  // bound, or damaged or of an unknown kind.
  static std::string pictureProblem(const std::string& decoderError);
};

}  // namespace quorlane
