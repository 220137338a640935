#pragma once
// The real local time of the machine.
#include "platform/clock.h"

namespace quorane::backend {

class LocalClock final : public platform::Clock {
public:
    DateTime now() const override;
};

}  // namespace quorane::backend
