/*
 * Builds each WSD request as an XmlElement tree and returns it as text. envelope declares the
 * namespace prefixes and creates the header. addressing then fills that header with To, Action and
 * a fresh MessageID. Each public builder adds its Body and serialises the result through document.
 * Because messageId is called on every build, two builds of the same request never give the same
 * text.
 */
#include "connectivity/network/WSDMessages.h"

#include <memory>

#include "core/util/Utils.h"
#include "core/util/XmlElement.h"

namespace quorlane::wsd {

namespace {

using Element = std::shared_ptr<XmlElement>;

// An envelope declaring the prefixes given, in their order, with its header.
Element envelope(std::initializer_list<std::pair<const char*, const char*>> prefixes, Element& header) {
  // The header is handed back through the out-parameter so the caller can pass it to addressing.
  // The caller appends Body only after this, which keeps Header ahead of Body in the envelope.
  auto root = std::make_shared<XmlElement>("soap:Envelope");
  for (const auto& [prefix, uri] : prefixes) root->setAttribute(std::string("xmlns:") + prefix, uri);
  header = root->appendElement("soap:Header");
  return root;
}

// When replyTo is set, a ReplyTo with the anonymous role is added, so the answer comes back on the
// request's own HTTP exchange. Probe is the only builder here that passes false.
void addressing(const Element& header, const std::string& to, const std::string& action, bool replyTo) {
  header->appendElement("wsa:To", to);
  header->appendElement("wsa:Action", action);
  header->appendElement("wsa:MessageID", messageId());
  if (replyTo) {
    header->appendElement("wsa:ReplyTo")->appendElement("wsa:Address", std::string(kAddressing) + "/role/anonymous");
  }
}

}  // namespace

std::string messageId() { return "urn:uuid:" + Utils::GUID(); }

std::string document(const XmlElement& envelope) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + envelope.outerXml();
}

std::string probe() {
  Element header;
  auto root = envelope(
      {{"soap", kSoap}, {"wsa", kAddressing}, {"wsd", kDiscovery}, {"wsdp", kDevicesProfile2006}}, header);
  // Probe asks for devices of type wsdp:Device. That is why its envelope declares wsdp with the
  // 2006 devices profile, while the three print requests declare the 2005 one.
  addressing(header, kDiscoveryTo, std::string(kDiscovery) + "/Probe", false);
  root->appendElement("soap:Body")->appendElement("wsd:Probe")->appendElement("wsd:Types", "wsdp:Device");
  return document(*root);
}

std::string get(const std::string& endpointAddress) {
  Element header;
  auto root = envelope({{"soap", kSoap}, {"wsa", kAddressing}}, header);
  // Get sends an empty Body; the action alone says that the device's metadata is wanted.
  addressing(header, endpointAddress, kTransferGet, true);
  root->appendElement("soap:Body");
  return document(*root);
}

std::string createPrintJob(const std::string& printerAddress) {
  Element header;
  auto root = envelope(
      {{"soap", kSoap}, {"wsdp", kDevicesProfile2005}, {"wsa", kAddressing}, {"wprt", kPrint}}, header);
  addressing(header, printerAddress, std::string(kPrint) + "/CreatePrintJob", true);
  auto ticket = root->appendElement("soap:Body")->appendElement("wprt:CreatePrintJobRequest")->appendElement(
      "wprt:PrintTicket");
  auto description = ticket->appendElement("wprt:JobDescription");
  // The ticket's job name and originating user are fixed text here, not values taken from the
  // caller.
  description->appendElement("wprt:JobName", "Example Job");
  description->appendElement("wprt:JobOriginatingUserName", "Zorvet");
  ticket->appendElement("wprt:JobProcessing");
  ticket->appendElement("wprt:DocumentProcessing");
  return document(*root);
}

std::string sendDocument(const std::string& printerAddress, const std::string& jobId) {
  Element header;
  auto root = envelope({{"soap", kSoap}, {"wsdp", kDevicesProfile2005}, {"wsa", kAddressing}, {"wprt", kPrint},
                        {"xop", kXop}},
                       header);
  addressing(header, printerAddress, std::string(kPrint) + "/SendDocument", true);
  auto request = root->appendElement("soap:Body")->appendElement("wprt:SendDocumentRequest");
  request->appendElement("wprt:JobId", jobId);
  auto description = request->appendElement("wprt:DocumentDescription");
  // DocumentId 1 together with LastDocument true makes every job exactly one document.
  description->appendElement("wprt:DocumentId", "1");
  description->appendElement("wprt:Compression", "None");
  description->appendElement("wprt:Format", "application/octet-stream");
  request->appendElement("wprt:DocumentProcessing");
  request->appendElement("wprt:LastDocument", "true");
  // The document bytes are not carried inside this XML. The xop:Include refers by cid:000001 to
  // the MIME part that follows the SOAP part, so that part has to carry this Content-ID.
  request->appendElement("wprt:DocumentData")->appendElement("xop:Include")->setAttribute("href", "cid:000001");
  return document(*root);
}

std::string cancelJob(const std::string& printerAddress, const std::string& jobId) {
  Element header;
  auto root = envelope(
      {{"soap", kSoap}, {"wsdp", kDevicesProfile2005}, {"wsa", kAddressing}, {"wprt", kPrint}}, header);
  addressing(header, printerAddress, std::string(kPrint) + "/CancelJob", true);
  // The job is named only by the identifier that CreatePrintJob's answer gave.
  root->appendElement("soap:Body")->appendElement("wprt:CancelJobRequest")->appendElement("wprt:JobId", jobId);
  return document(*root);
}

}  // namespace quorlane::wsd
