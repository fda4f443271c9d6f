// The DevTools pipe as the web engine fills it: mistyped fields and messages
// over the size limit end in an error, never in a crash or a message cut off.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/web/DevToolsConnection.h"

namespace quorlane::web {
namespace {

// The engine's end of the pipes: what it reads is dropped, what it writes
// the connection reads.
class EnginePipe {
 public:
  EnginePipe() {
    EXPECT_EQ(::pipe2(fds_, O_CLOEXEC), 0);
    EXPECT_GT(::fcntl(fds_[1], F_SETPIPE_SZ, 1 << 20), 0);
    sink_ = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  }
  ~EnginePipe() {
    if (fds_[1] >= 0) ::close(fds_[1]);
  }
  void send(const std::string& messages) { ASSERT_EQ(::write(fds_[1], messages.data(), messages.size()), ssize_t(messages.size())); }
  void close() {
    ::close(fds_[1]);
    fds_[1] = -1;
  }
  // Both descriptors go to the connection.
  int commands() const { return sink_; }
  int replies() const { return fds_[0]; }

 private:
  int fds_[2] = {-1, -1};
  int sink_ = -1;
};

std::string ended(const std::string& json) { return json + '\0'; }

TEST(DevToolsConnectionTest, MistypedFieldsAreReadAsMissing) {
  using namespace std::string_view_literals;
  struct Case {
    std::string_view messages;  // NUL-separated
    std::optional<std::string> error;  // of the call waiting for id 1
    size_t events;
  };
  const std::vector<Case> cases = {
      {R"({"id":1,"error":"no such method"})"sv, "DevTools error", 0},
      {R"({"id":1,"error":{"message":42}})"sv, "DevTools error", 0},
      {R"({"id":1,"result":[1,2]})"sv, std::nullopt, 0},
      {R"({"method":7})" "\0" R"({"method":"Page.x","sessionId":3,"params":[1]})" "\0" R"({"id":1,"result":{}})"sv,
       std::nullopt, 1},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.messages);
    EnginePipe engine;
    DevToolsConnection connection(engine.commands(), engine.replies());
    std::vector<std::pair<std::string, nlohmann::json>> events;
    connection.setEventHandler("", [&](const std::string& method, const nlohmann::json& params) {
      events.emplace_back(method, params);
    });
    engine.send(ended(std::string(test.messages)));
    const auto reply = connection.call("Page.enable", nlohmann::json::object(), "", std::chrono::seconds(5));
    EXPECT_EQ(reply.error, test.error);
    EXPECT_TRUE(reply.result.is_object());
    EXPECT_TRUE(connection.connected());
    RunLoop::main().runPending();
    EXPECT_EQ(events.size(), test.events);
    for (const auto& [method, params] : events) {
      EXPECT_EQ(method, "Page.x");
      EXPECT_TRUE(params.is_object());
    }
  }
}

TEST(DevToolsConnectionTest, AMessageOverTheLimitEndsTheConnectionWithAClearError) {
  constexpr size_t kLimit = 100000;  // over one read of the pipe
  auto messageOf = [](size_t size) {
    std::string head = R"({"id":1,"result":{"data":")";
    return head + std::string(size - head.size() - 3, 'A') + R"("}})";
  };
  for (size_t size : {kLimit, kLimit + 1}) {
    SCOPED_TRACE(size);
    EnginePipe engine;
    DevToolsConnection connection(engine.commands(), engine.replies(), kLimit);
    engine.send(ended(messageOf(size)));
    const auto reply = connection.call("Page.printToPDF", nlohmann::json::object(), "", std::chrono::seconds(5));
    if (size == kLimit) {
      ASSERT_TRUE(reply.ok()) << *reply.error;
      EXPECT_EQ(reply.result["data"].get<std::string>().size(), size - 29);
    } else {
      EXPECT_EQ(reply.error, "The web engine sent a message that is too large");
      EXPECT_FALSE(connection.connected());
      EXPECT_EQ(connection.call("Page.enable").error, "The web engine sent a message that is too large");
    }
  }
}

}  // namespace
}  // namespace quorlane::web
