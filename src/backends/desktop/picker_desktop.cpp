/*
 * Turns each dialog request into a zenity command line, runs it as a child process and reduces its
 * exit code and output to an optional string. The requests share one path: a public method builds
 * the arguments and an interpreter, run() starts the child, and the interpreted answer is handed
 * to the main queue. File and picture requests first offer themselves to the in-app chooser, which
 * takes them only while zenity is absent. Saving without zenity computes a path and answers with
 * it directly.
 */
#include "backends/desktop/picker_desktop.h"

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace quorane::backend {
namespace {

// Strips only line ends, because a chosen path may itself end in a space.
std::string withoutNewline(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

std::string upper(std::string s) {
    // The cast is needed because toupper is undefined for negative values, which the bytes of
    // UTF-8 text have where char is signed.
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A chosen file: an absolute path to a regular file.
std::optional<std::string> chosenFile(const ProcessResult& r, platform::Log& log) {
    // Checked before the exit code, which means nothing for a child that never ran.
    if (!r.started) {
        log.line("file chooser could not start: " + r.error);
        return std::nullopt;
    }
    if (r.exitCode != 0) {
        // Cancelling is an ordinary outcome, so exit code 1 stays out of the log; other failures
        // are reported. All of them end as no answer.
        if (r.exitCode != 1) log.line("file chooser failed (exit " + std::to_string(r.exitCode) + ")");
        return std::nullopt;  // 1: cancelled
    }
    std::string path = withoutNewline(r.output);
    std::error_code ec;
    // The empty test comes first so that path[0] is a real character. The error_code form makes a
    // file that has vanished count as unusable instead of throwing.
    if (path.empty() || path[0] != '/' || !std::filesystem::is_regular_file(path, ec)) {
        log.line("file chooser answered no usable file");
        return std::nullopt;
    }
    return path;
}

bool allDigits(const std::string& s) {
    // Empty is not a number: normaliseTime relies on this, since std::stoi throws on an empty
    // string.
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

}  // namespace

DesktopPicker::DesktopPicker(ProcessRunner& processes, MainQueue& queue, platform::Log& log, std::string zenity)
    : processes_(processes), queue_(queue), log_(log), zenity_(std::move(zenity)), inApp_(queue) {
    // QUORANE_NO_ZENITY=1 leaves an installed zenity unused (to try the in-app chooser).
    const char* no = std::getenv("QUORANE_NO_ZENITY");
    // Unset, empty and "0" all leave zenity in use. The variable only stops the search below; a
    // path passed to the constructor is kept.
    const bool refused = no && *no && std::string(no) != "0";
    if (zenity_.empty() && !refused) zenity_ = findExecutable("zenity").value_or("");
}

// `done` is taken by reference and moved from only when the result is true, so after a false the
// caller can still pass it on to run().
bool DesktopPicker::pickInApp(const std::string& title, std::vector<std::string> extensions, Answer& done) {
    if (!zenity_.empty() || !inApp_.attached()) return false;
    if (!toldInApp_) log_.line("zenity is not available: files are chosen in the app's own chooser");
    toldInApp_ = true;
    inApp_.open(title, std::move(extensions), std::move(done));
    return true;
}

std::vector<std::string> DesktopPicker::patternsFor(const std::string& extension) {
    std::string ext = extension;
    if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
    // An empty result means no pattern for this extension; when no pattern is left at all,
    // fileSelectionArgs omits the filter.
    if (ext.empty() || ext.size() > 16) return {};
    // Patterns are later joined with spaces inside one argument, so a space or a wildcard in an
    // extension would change the filter's meaning.
    for (char c : ext)
        if (!std::isalnum(static_cast<unsigned char>(c))) return {};
    std::vector<std::string> out{"*." + lower(ext)};
    // An extension of digits alone has no second form, so "123" gives one pattern where "mp3"
    // gives two.
    if (upper(ext) != lower(ext)) out.push_back("*." + upper(ext));
    return out;
}

std::vector<std::string> DesktopPicker::fileSelectionArgs(const std::string& title,
                                                          const std::vector<std::string>& patterns) const {
    // Joining the title to its option with "=" keeps a title that begins with dashes from being
    // read as another option.
    std::vector<std::string> args{zenity_, "--file-selection", "--title=" + title};
    if (!patterns.empty()) {
        std::string filter;
        for (const std::string& p : patterns) filter += (filter.empty() ? "" : " ") + p;
        args.push_back("--file-filter=" + filter);
    }
    return args;
}

std::vector<std::string> DesktopPicker::questionArgs(const std::string& title, const std::string& message,
                                                     const std::string& positive, const std::string& negative) const {
    // --no-markup shows "&" and "<" in the message as typed. An empty label below leaves zenity's
    // own button text.
    std::vector<std::string> args{zenity_, "--question", "--no-markup", "--title=" + title, "--text=" + message};
    if (!positive.empty()) args.push_back("--ok-label=" + positive);
    if (!negative.empty()) args.push_back("--cancel-label=" + negative);
    return args;
}

std::optional<std::string> DesktopPicker::normaliseTime(const std::string& typed) {
    // Dropping blanks also removes the line end that zenity prints. "07:05" with a line end
    // becomes hour "07" and minute "05", then 7 and 5, and the result is "7:5".
    std::string t;
    for (char c : typed)
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t') t += c;
    const auto colon = t.find(':');
    if (colon == std::string::npos) return std::nullopt;
    // A second colon stays in the minute part and is refused there by allDigits.
    const std::string h = t.substr(0, colon), m = t.substr(colon + 1);
    // At most two digits reach std::stoi, so it can neither throw nor overflow.
    if (!allDigits(h) || !allDigits(m) || h.size() > 2 || m.size() > 2) return std::nullopt;
    const int hour = std::stoi(h), minute = std::stoi(m);
    if (hour > 23 || minute > 59) return std::nullopt;
    return std::to_string(hour) + ":" + std::to_string(minute);
}

void DesktopPicker::run(std::vector<std::string> argv,
                        std::function<std::optional<std::string>(const ProcessResult&)> interpret, Answer done) {
    // Callers have already built argv with an empty program name by now; returning here keeps it
    // from being started.
    if (zenity_.empty()) {
        log_.line("no picker available (zenity is not installed): the request gets no answer");
        queue_.post([done = std::move(done)] {
            if (done) done(std::nullopt);
        });
        return;
    }
    // The callback captures the queue itself and not `this`, so it depends on the queue still
    // existing when the child ends.
    MainQueue& queue = queue_;
    processes_.runAsync(std::move(argv),
                        [&queue, interpret = std::move(interpret), done = std::move(done)](ProcessResult r) {
                            // Runs on the worker side, before the hop to the main thread, so an
                            // interpreter must not touch the picker's members.
                            auto answer = interpret(r);
                            queue.post([done, answer] {
                                if (done) done(answer);
                            });
                        });
}

void DesktopPicker::pickFile(const std::string& extension, Answer done) {
    if (pickInApp("Escolha um arquivo", {extension}, done)) return;
    platform::Log& log = log_;
    run(
        fileSelectionArgs("Escolha um arquivo", patternsFor(extension)),
        [&log](const ProcessResult& r) { return chosenFile(r, log); }, std::move(done));
}

void DesktopPicker::pickFileOfTypes(const std::string& title, const std::vector<std::string>& extensions, Answer done) {
    if (pickInApp(title, extensions, done)) return;
    // Flattened into one filter: "mp3" and "ogg" give four patterns, and a refused extension adds
    // none.
    std::vector<std::string> patterns;
    for (const auto& e : extensions)
        for (auto& p : patternsFor(e)) patterns.push_back(std::move(p));
    platform::Log& log = log_;
    run(
        fileSelectionArgs(title, patterns), [&log](const ProcessResult& r) { return chosenFile(r, log); },
        std::move(done));
}

std::string DesktopPicker::savePathWithoutDialog(const std::string& name) {
    namespace fs = std::filesystem;
    const char* home = std::getenv("HOME");
    std::error_code ec;
    // An unset or empty HOME leaves the path empty, which leads to the temporary folder below.
    fs::path dir = home && *home ? fs::path(userFolder(home, "XDG_DOCUMENTS_DIR", "Documents")) : fs::path();
    if (dir.empty() || !fs::is_directory(dir, ec)) dir = home && *home ? fs::path(home) : fs::temp_directory_path();
    // Only the last component is used, so "a/b.txt" is saved as "b.txt" inside the chosen folder.
    const fs::path base(fs::path(name).filename());
    fs::path candidate = dir / base;
    // With "lista.txt" taken, the next tries are "lista (2).txt" and "lista (3).txt"; the
    // numbering ends at 999.
    for (int i = 2; fs::exists(candidate, ec) && i < 1000; ++i)
        candidate = dir / (base.stem().string() + " (" + std::to_string(i) + ")" + base.extension().string());
    return candidate.string();
}

void DesktopPicker::pickSaveFile(const std::string& title, const std::string& suggestedName, Answer done) {
    if (zenity_.empty()) {
        const std::string path = savePathWithoutDialog(suggestedName);
        log_.line("no save dialog (zenity is not installed): saving to " + path);
        queue_.post([done = std::move(done), path] {
            if (done) done(path);
        });
        return;
    }
    run(
        {zenity_, "--file-selection", "--save", "--confirm-overwrite", "--title=" + title, "--filename=" + suggestedName},
        [](const ProcessResult& r) -> std::optional<std::string> {
            if (!r.started || r.exitCode != 0) return std::nullopt;
            std::string path = withoutNewline(r.output);
            std::error_code ec;
            // The file need not exist yet, unlike in chosenFile, so only a directory is refused.
            if (path.empty() || path[0] != '/' || std::filesystem::is_directory(path, ec)) return std::nullopt;
            return path;
        },
        std::move(done));
}

void DesktopPicker::pickPicture(const std::string& title, Answer done) {
    if (pickInApp(title.empty() ? "Escolha uma imagem" : title, {"png", "jpg", "jpeg"}, done)) return;
    platform::Log& log = log_;
    run(
        fileSelectionArgs(title.empty() ? "Escolha uma imagem" : title,
                          {"*.png", "*.PNG", "*.jpg", "*.JPG", "*.jpeg", "*.JPEG"}),
        [&log](const ProcessResult& r) { return chosenFile(r, log); }, std::move(done));
}

void DesktopPicker::askQuestion(const std::string& title, const std::string& message, const std::string& positive,
                                const std::string& negative, Answer done) {
    run(
        questionArgs(title, message, positive, negative),
        [](const ProcessResult& r) -> std::optional<std::string> {
            if (!r.started) return std::nullopt;
            // Closing the dialog also exits with a nonzero code and so counts as "negative"; only
            // a child that did not start gives no answer.
            return r.exitCode == 0 ? "positive" : "negative";
        },
        std::move(done));
}

void DesktopPicker::pickDate(Answer done) {
    run(
        {zenity_, "--calendar", "--title=Escolha uma data", "--date-format=%Y-%m-%d"},
        [](const ProcessResult& r) -> std::optional<std::string> {
            if (!r.started || r.exitCode != 0) return std::nullopt;
            const std::string d = withoutNewline(r.output);
            // The length is tested first, which keeps the indexing and the substrings in range.
            // This checks the shape only, not the month or day ranges.
            if (d.size() != 10 || d[4] != '-' || d[7] != '-' || !allDigits(d.substr(0, 4)) ||
                !allDigits(d.substr(5, 2)) || !allDigits(d.substr(8, 2)))
                return std::nullopt;
            return d;
        },
        std::move(done));
}

void DesktopPicker::pickTime(Answer done) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // The minute is padded for display only: five past seven is offered as "7:05" and comes back
    // from normaliseTime as "7:5".
    const std::string current =
        std::to_string(tm.tm_hour) + ":" + (tm.tm_min < 10 ? "0" : "") + std::to_string(tm.tm_min);
    run(
        {zenity_, "--entry", "--title=Escolha um horário", "--text=Horário (H:m)", "--entry-text=" + current},
        [](const ProcessResult& r) -> std::optional<std::string> {
            if (!r.started || r.exitCode != 0) return std::nullopt;
            return normaliseTime(r.output);
        },
        std::move(done));
}

}  // namespace quorane::backend
