#pragma once
// The app's log. Nobody sees it but developers; failures the user need not know about go here.
#include <string>

namespace quorane::platform {

class Log {
public:
    virtual ~Log() = default;
    virtual void line(const std::string& text) = 0;
};

}  // namespace quorane::platform
