#pragma once
// The push-notification service. The app only starts it; the service shows what it receives.
#include <string>

namespace quorane::platform {

class Push {
public:
    virtual ~Push() = default;
    virtual void initialize(const std::string& applicationId) = 0;
};

}  // namespace quorane::platform
