#pragma once
// The device's local clock.
#include "platform/datetime.h"

namespace quorane::platform {

class Clock {
public:
    virtual ~Clock() = default;
    virtual DateTime now() const = 0;  // local time, local kind
};

}  // namespace quorane::platform
