#include "support/FakeHttpServer.h"

#include <strings.h>

#include <chrono>
#include <cstdlib>

namespace quorlane::test {

namespace {

const char* reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

}  // namespace

std::optional<std::string> FakeHttpRequest::header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
  }
  return std::nullopt;
}

FakeHttpServer::FakeHttpServer(Handler handler) : handler_(std::move(handler)) {
  thread_ = std::thread([this] { serve(); });
}

FakeHttpServer::~FakeHttpServer() {
  stopping_ = true;
  thread_.join();
}

std::vector<FakeHttpRequest> FakeHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void FakeHttpServer::clearRequests() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

void FakeHttpServer::serve() {
  while (!stopping_) {
    Peer peer = listener_.accept(std::chrono::milliseconds(50));
    if (!peer.valid()) continue;
    auto request = readRequest(peer);
    if (!request) continue;
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(*request);
    }
    FakeHttpResponse response = handler_(*request);
    if (response.hangUp) continue;
    std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + reason(response.status) + "\r\n" +
                       "Content-Type: " + response.contentType + "\r\n" +
                       "Content-Length: " + std::to_string(response.body.size()) + "\r\n" +
                       "Connection: close\r\n\r\n";
    peer.send(head + response.body);
  }
}

std::optional<FakeHttpRequest> FakeHttpServer::readRequest(Peer& peer) {
  std::string data;
  size_t headEnd = std::string::npos;
  while (headEnd == std::string::npos) {
    auto part = peer.receive(std::chrono::seconds(5));
    if (part.empty()) return std::nullopt;
    data.append(part.begin(), part.end());
    headEnd = data.find("\r\n\r\n");
  }
  FakeHttpRequest request;
  std::string head = data.substr(0, headEnd);
  size_t lineEnd = head.find("\r\n");
  std::string requestLine = head.substr(0, lineEnd);
  auto firstSpace = requestLine.find(' ');
  auto secondSpace = requestLine.find(' ', firstSpace + 1);
  request.method = requestLine.substr(0, firstSpace);
  request.target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
  while (lineEnd != std::string::npos && lineEnd < head.size()) {
    size_t next = head.find("\r\n", lineEnd + 2);
    std::string line = head.substr(lineEnd + 2, next == std::string::npos ? std::string::npos : next - lineEnd - 2);
    if (auto colon = line.find(':'); colon != std::string::npos) {
      auto value = line.substr(colon + 1);
      value.erase(0, value.find_first_not_of(' '));
      request.headers.emplace_back(line.substr(0, colon), value);
    }
    lineEnd = next;
  }
  size_t length = 0;
  if (auto text = request.header("Content-Length")) length = std::strtoul(text->c_str(), nullptr, 10);
  request.body = data.substr(headEnd + 4);
  while (request.body.size() < length) {
    auto part = peer.receive(std::chrono::seconds(5));
    if (part.empty()) return std::nullopt;
    request.body.append(part.begin(), part.end());
  }
  return request;
}

}  // namespace quorlane::test
