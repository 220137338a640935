#pragma once
// XML documents parsed by the browser's own XML parser and queried with its XPath evaluation.
#include "platform/xml.h"

namespace quorane::backend {

class BrowserXml final : public platform::XmlParser {
public:
    Result<platform::XmlDocument> parse(std::string_view text) const override;
    Result<platform::XmlDocument> parse(std::string&& text) const override;
    Result<platform::XmlDocument> parse(platform::Bytes&& bytes) const override;
};

}  // namespace quorane::backend
