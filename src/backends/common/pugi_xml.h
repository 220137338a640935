#pragma once
// XML documents parsed and queried with pugixml, for the backends that run on a POSIX system.
#include "platform/xml.h"

namespace quorane::backend {

class PugiXml final : public platform::XmlParser {
public:
    Result<platform::XmlDocument> parse(std::string_view text) const override;
    Result<platform::XmlDocument> parse(std::string&& text) const override;
    Result<platform::XmlDocument> parse(platform::Bytes&& bytes) const override;
};

}  // namespace quorane::backend
