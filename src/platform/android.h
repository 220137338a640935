#pragma once
// The Android interop mechanism: static calls and objects of Android classes by name, and callbacks by method
// name with one string, delivered on the main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/files.h"
#include "platform/result.h"

namespace quorane::platform {

class JavaObject;

// An argument of a call: a string, an int, a byte array or an object made through this interface (the
// caller keeps it alive for the call).
using JavaArg = std::variant<std::string, std::int32_t, Bytes, JavaObject*>;

class JavaObject {
public:
    virtual ~JavaObject() = default;
    virtual Result<void> call(const std::string& method, const std::vector<JavaArg>& args) = 0;
    // The Android class of the object.
    virtual std::string className() const { return {}; }
};

class AndroidInterop {
public:
    virtual ~AndroidInterop() = default;
    // Opens a handle to the class, calls the static method and releases the handle.
    virtual Result<void> callStatic(const std::string& className, const std::string& method,
                                    const std::vector<JavaArg>& args) = 0;
    virtual Result<std::unique_ptr<JavaObject>> construct(const std::string& className,
                                                          const std::vector<JavaArg>& args) = 0;
    // The app's current Android activity (services are started through it).
    virtual Result<std::unique_ptr<JavaObject>> currentActivity() { return Error{"no Android activity"}; }
    // The Android side answers by invoking `method(argument)` on the receiver object of this name.
    using Receiver = std::function<void(const std::string& method, const std::string& argument)>;
    virtual void setReceiver(const std::string& objectName, Receiver receiver) = 0;
    virtual void clearReceiver(const std::string& objectName) = 0;
};

}  // namespace quorane::platform
