#pragma once
// Runtime permissions ("android.permission.POST_NOTIFICATIONS").
#include <string>

namespace quorane::platform {

class Permissions {
public:
    virtual ~Permissions() = default;
    virtual bool has(const std::string& permission) const = 0;
    // Shows the system prompt; the answer arrives later and is only reflected by has().
    virtual void request(const std::string& permission) = 0;
};

}  // namespace quorane::platform
