#pragma once
// What an IPP printer started from scripts/peers/ippeveprinter.sh says of
// the jobs it was sent: each job's attributes as text, oldest first. And a
// job of another user's sent to it.

#include <cups/cups.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "integration/support/PeerProcess.h"

namespace quorlane::test {

inline std::vector<std::map<std::string, std::string>> ippJobs(const PeerProcess& printer) {
  std::vector<std::map<std::string, std::string>> found;
  http_t* http =
      httpConnect2("127.0.0.1", printer.port(), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 5000, nullptr);
  if (!http) return found;
  const std::string uri = "ipp://" + printer.address() + "/ipp/print";
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOBS);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "all");
  // cupsDoRequest frees the request itself, unlike the Print-Job path, where the request is
  // deleted by hand.
  ipp_t* response = cupsDoRequest(http, request, "/ipp/print");
  std::map<std::string, std::string> job;
  for (ipp_attribute_t* attr = response ? ippFirstAttribute(response) : nullptr; attr;
       attr = ippNextAttribute(response)) {
    // An attribute with no name separates groups, so it closes the job gathered so far.
    if (!ippGetName(attr)) {
      if (!job.empty()) found.push_back(job);
      job.clear();
      continue;
    }
    if (ippGetGroupTag(attr) != IPP_TAG_JOB) continue;
    char value[256];
    // Values longer than the 256-byte buffer come back cut short.
    ippAttributeString(attr, value, sizeof value);
    job[ippGetName(attr)] = value;
  }
  if (!job.empty()) found.push_back(job);
  ippDelete(response);
  // Groups that yielded no job-id are dropped before sorting, since at() in the comparison would
  // throw for them.
  std::erase_if(found, [](const auto& j) { return !j.count("job-id"); });
  httpClose(http);
  // Ids compare as numbers, so job 9 sorts before job 10.
  std::sort(found.begin(), found.end(),
            [](const auto& a, const auto& b) { return std::stoi(a.at("job-id")) < std::stoi(b.at("job-id")); });
  return found;
}

// Prints `pdf` on the printer as the user "someone-else"; the job's id, or 0
// when the printer did not take it.
inline int printIppJob(const PeerProcess& printer, const std::string& pdf) {
  http_t* http =
      httpConnect2("127.0.0.1", printer.port(), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 5000, nullptr);
  if (!http) return 0;
  const std::string uri = "ipp://" + printer.address() + "/ipp/print";
  ipp_t* request = ippNewRequest(IPP_OP_PRINT_JOB);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, "someone-else");
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, "application/pdf");
  int jobId = 0;
  if (cupsSendRequest(http, request, "/ipp/print", pdf.size()) == HTTP_STATUS_CONTINUE &&
      cupsWriteRequestData(http, pdf.data(), pdf.size()) == HTTP_STATUS_CONTINUE) {
    ipp_t* response = cupsGetResponse(http, "/ipp/print");
    ipp_attribute_t* id = response ? ippFindAttribute(response, "job-id", IPP_TAG_INTEGER) : nullptr;
    // Any successful status up to ok-events-complete, together with a job-id, counts; otherwise
    // the id stays 0.
    if (id && ippGetStatusCode(response) <= IPP_STATUS_OK_EVENTS_COMPLETE) jobId = ippGetInteger(id, 0);
    ippDelete(response);
  }
  ippDelete(request);
  httpClose(http);
  return jobId;
}

}  // namespace quorlane::test
