/*
 * Keeps the factories in a function-local static map that is built on first use.
 */
#include "printing/manager/JobSenderRegistry.h"

#include <map>

namespace quorlane {

namespace {
std::map<JobSenderKind, JobSenderRegistry::Factory>& factories() {
  static std::map<JobSenderKind, JobSenderRegistry::Factory> registered;
  return registered;
}
}  // namespace

// Registering a kind again replaces its earlier factory.
void JobSenderRegistry::registerSender(JobSenderKind kind, Factory factory) { factories()[kind] = std::move(factory); }

std::shared_ptr<JobSender> JobSenderRegistry::makeSender(JobSenderKind kind) {
  auto found = factories().find(kind);
  // A kind registered with an empty factory also yields null.
  return found != factories().end() && found->second ? found->second() : nullptr;
}

}  // namespace quorlane
