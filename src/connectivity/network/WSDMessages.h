#pragma once
// The SOAP messages of Web Services on Devices: the WS-Discovery Probe, the
// WS-Transfer Get of a device's metadata and the WS-Print CreatePrintJob,
// SendDocument and CancelJob requests. Every value from the network is
// escaped by the element tree that writes them.

#include <string>

namespace quorlane {

class XmlElement;

namespace wsd {

inline constexpr const char* kSoap = "http://www.w3.org/2003/05/soap-envelope";
inline constexpr const char* kAddressing = "http://schemas.xmlsoap.org/ws/2004/08/addressing";
inline constexpr const char* kDiscovery = "http://schemas.xmlsoap.org/ws/2005/04/discovery";
inline constexpr const char* kDevicesProfile2006 = "http://schemas.xmlsoap.org/ws/2006/02/devprof";
inline constexpr const char* kDevicesProfile2005 = "http://schemas.xmlsoap.org/ws/2005/05/devprof";
inline constexpr const char* kPrint = "http://schemas.microsoft.com/windows/2006/08/wdp/print";
inline constexpr const char* kXop = "http://www.w3.org/2004/08/xop/include";
inline constexpr const char* kDiscoveryTo = "urn:schemas-xmlsoap-org:ws:2005:04:discovery";
inline constexpr const char* kTransferGet = "http://schemas.xmlsoap.org/ws/2004/09/transfer/Get";

// "urn:uuid:" and a fresh upper-case UUID.
std::string messageId();
// The element as a document: the XML declaration, then the element on one line.
std::string document(const XmlElement& envelope);

std::string probe();
std::string get(const std::string& endpointAddress);
std::string createPrintJob(const std::string& printerAddress);
std::string sendDocument(const std::string& printerAddress, const std::string& jobId);
std::string cancelJob(const std::string& printerAddress, const std::string& jobId);

}  // namespace wsd
}  // namespace quorlane
