#pragma once
// The bridge's picture picking in the page: "takeImage" of "com.abc.myplugin.Plugin" chooses a PNG or JPEG
// file through the page's picker and answers "TakeImageCallback" with its path on the receiver "Plugin".
// Every other call, and the receivers, go on to the bridge it wraps.
#include <map>

#include "backends/web/page_picker.h"
#include "platform/android.h"

namespace quorane::backend {

class PagePhotoBridge final : public platform::AndroidInterop {
public:
    PagePhotoBridge(platform::AndroidInterop& inner, PagePicker& picker) : inner_(inner), picker_(picker) {}

    Result<void> callStatic(const std::string& className, const std::string& method,
                            const std::vector<platform::JavaArg>& args) override;
    Result<std::unique_ptr<platform::JavaObject>> construct(const std::string& className,
                                                            const std::vector<platform::JavaArg>& args) override {
        return inner_.construct(className, args);
    }
    Result<std::unique_ptr<platform::JavaObject>> currentActivity() override { return inner_.currentActivity(); }
    void setReceiver(const std::string& objectName, Receiver receiver) override;
    void clearReceiver(const std::string& objectName) override;

private:
    platform::AndroidInterop& inner_;
    PagePicker& picker_;
    std::map<std::string, Receiver> receivers_;
};

}  // namespace quorane::backend
