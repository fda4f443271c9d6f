// Feeds arbitrary bytes to the DevTools connection as the web engine's pipe
// would deliver them: NUL-ended JSON messages, replies to the command waited
// for (id 1) and events for the browser and for a page's session. Whatever
// arrives, the call ends with a reply or an error and every event reaches
// its handler as a method and an object of parameters.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>

#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/web/DevToolsConnection.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  quorlane::Logger::shared().removeAllSinks();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) std::abort();
  // The whole input fits the pipe, so it is written before it is read.
  if (::fcntl(pipe[1], F_SETPIPE_SZ, 1 << 20) < 0 || size > (1u << 20)) std::abort();
  for (size_t done = 0; done < size;) {
    const ssize_t n = ::write(pipe[1], data + done, size - done);
    if (n <= 0) std::abort();
    done += size_t(n);
  }
  ::close(pipe[1]);
  const int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  {
    quorlane::web::DevToolsConnection connection(sink, pipe[0]);
    auto check = [](const std::string& method, const nlohmann::json& params) {
      if (method.empty() || !params.is_object()) std::abort();
      (void)params.dump();
    };
    connection.setEventHandler("", check);
    connection.setEventHandler("S1", check);
    const auto reply = connection.call("Page.enable", nlohmann::json::object(), "S1", std::chrono::seconds(5));
    if (!reply.result.is_object()) std::abort();
    (void)reply.result.dump();
    quorlane::RunLoop::main().runPending();
  }
  quorlane::RunLoop::main().runPending();
  return 0;
}
