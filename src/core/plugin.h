#pragma once
// The bridge to the Android class "com.abc.myplugin.Plugin": sharing text and picking a picture, and the
// dialog, date and time pickers and other shares of the same shape. Answers come back by method name.
#include <functional>
#include <string>

#include "platform/android.h"
#include "platform/pictures.h"
#include "platform/result.h"
#include "runtime/scenes.h"

namespace quorane {

using TakeImageDelegate = std::function<void(platform::PictureHandle texture, const std::string& imagePath)>;
// A picked file that cannot be read or decoded as a picture, with the reason.
using TakeImageFailed = std::function<void(const std::string& reason)>;
using PickDateDelegate = std::function<void(DateTime date)>;
using PickTimeDelegate = std::function<void(DateTime time)>;
using Function = std::function<void()>;

enum class ToastDuration { Short = 0, Long = 1 };

class Plugin final : public Behaviour {
    QUORANE_BEHAVIOUR(Plugin)
public:
    static constexpr const char* kAndroidClass = "com.abc.myplugin.Plugin";

    TakeImageDelegate takeImageDelegate;
    TakeImageFailed takeImageFailed;
    PickDateDelegate pickDateDelegate;
    PickTimeDelegate pickTimeDelegate;
    Function positiveButtonFunction;
    Function negativeButtonFunction;

    void describe(Reflect& r) override;
    void awake() override;
    void onDestroy() override;

    Result<void> ShareText(const std::string& title, const std::string& text);
    // `failed` hears of a picked file that is no picture the app can open (nothing reaches `delegate` then).
    Result<void> TakeImage(const std::string& title, TakeImageDelegate delegate, TakeImageFailed failed = {});
    Result<void> ShowToast(const std::string& message, ToastDuration duration);
    Result<void> ShowDialog(const std::string& title, const std::string& message, const std::string& positiveButtonName,
                            const std::string& negativeButtonName, Function positive, Function negative);
    Result<void> PickDate(PickDateDelegate delegate);
    Result<void> PickTime(PickTimeDelegate delegate);
    Result<void> ShareLink(const std::string& title, const std::string& link);
    Result<void> ShareImage(const std::string& title, const std::string& imagePath);
    Result<void> ShareMultiple(const std::string& title, const std::string& text, const std::string& imagePath);

    // Answers of the Android side.
    void TakeImageCallback(const std::string& imagePath);
    void DialogButtonCallback(const std::string& buttonName);
    void PickDateCallback(const std::string& dateString);
    void PickTimeCallback(const std::string& timeString);

    // "H:m" (or "H:m:s") of today; nullopt when the text does not fit the pattern.
    static std::optional<DateTime> parseTime(const std::string& text, DateTime today);

private:
    Result<void> call(const std::string& method, const std::vector<platform::JavaArg>& args);
    Sequence LoadImage(std::string imagePath);
};

}  // namespace quorane
