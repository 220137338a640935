#pragma once
// The desktop's own dialogs through zenity (file chooser, question, calendar, text entry). Every dialog
// runs as a child process on a worker thread; its answer reaches the caller on the main thread. Without
// zenity (or with QUORANE_NO_ZENITY=1 in the environment), files and pictures are chosen in the window's own
// chooser once a window has attached it (inApp().attach(true)); any other dialog answers "nothing" and the
// log says why.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backends/desktop/picker_inapp.h"
#include "backends/desktop/system_desktop.h"
#include "platform/file_picker.h"
#include "platform/log.h"

namespace quorane::backend {

class DesktopPicker final : public platform::FilePicker {
public:
    using Answer = std::function<void(std::optional<std::string>)>;
    DesktopPicker(ProcessRunner& processes, MainQueue& queue, platform::Log& log, std::string zenity = "");

    void pickFile(const std::string& extension, Answer done) override;
    void pickFileOfTypes(const std::string& title, const std::vector<std::string>& extensions, Answer done) override;
    // Without zenity the file goes into the documents folder under the suggested name (made unique).
    void pickSaveFile(const std::string& title, const std::string& suggestedName, Answer done) override;
    // Where a file saved without a dialog goes: the desktop's documents folder, else ~; `name` with
    // " (2)", " (3)" ... before its extension when taken.
    static std::string savePathWithoutDialog(const std::string& name);

    // A picture file (PNG or JPEG).
    void pickPicture(const std::string& title, Answer done);
    // A question with two buttons: "positive" or "negative" (closing the dialog answers "negative").
    void askQuestion(const std::string& title, const std::string& message, const std::string& positive,
                     const std::string& negative, Answer done);
    // A date: "YYYY-MM-DD".
    void pickDate(Answer done);
    // A time of day: "H:m", hour 0..23, minute 0..59.
    void pickTime(Answer done);

    bool available() const { return !zenity_.empty(); }

    // The chooser drawn in the window, used for files and pictures when zenity is not available.
    InAppPicker& inApp() { return inApp_; }

    // The dialogs' command lines (exposed for tests).
    std::vector<std::string> fileSelectionArgs(const std::string& title,
                                               const std::vector<std::string>& patterns) const;
    std::vector<std::string> questionArgs(const std::string& title, const std::string& message,
                                          const std::string& positive, const std::string& negative) const;
    // "*.mp3 *.MP3" for "mp3"; nothing for an extension that is not plain letters and digits.
    static std::vector<std::string> patternsFor(const std::string& extension);
    // "H:m" of a typed time ("7:5", "07:05", "23:59"), or nothing.
    static std::optional<std::string> normaliseTime(const std::string& typed);

private:
    // Opens the in-app chooser when zenity is not there and a window shows it; false otherwise.
    bool pickInApp(const std::string& title, std::vector<std::string> extensions, Answer& done);
    // Runs a dialog; `interpret` turns its exit code and output into the answer.
    void run(std::vector<std::string> argv, std::function<std::optional<std::string>(const ProcessResult&)> interpret,
             Answer done);
    ProcessRunner& processes_;
    MainQueue& queue_;
    platform::Log& log_;
    std::string zenity_;
    InAppPicker inApp_;
    bool toldInApp_ = false;
};

}  // namespace quorane::backend
