/*
 * Lets the user choose files through the page and turns saved files into browser downloads. For a
 * choice, open() files the callback under a number, the page queues its answer with that number,
 * and pump() brings the two together. A save asks the user nothing: pickSaveFile() prepares a
 * temporary path, pump() hands it over, and written() starts the download once that path is
 * reported. Without pump(), neither kind of request is answered.
 */
#include "backends/web/page_picker.h"

#include <emscripten.h>

#include <cctype>
#include <cstdlib>

namespace quorane::backend {
namespace {

EM_JS(void, quoranePick, (int id, const char* accept, const char* title), {
    Module.quorane.picker.pick(id, UTF8ToString(accept), UTF8ToString(title));
});
// The id of the next choice answered (0 when none is), its path in *path (null when cancelled; freed by the
// caller).
EM_JS(int, quoraneTakePicked, (char** path), {
    const a = Module.quorane.picker.answers.shift();
    if (!a) return 0;
    const text = a[1] === null ? 0 : allocateUTF8(a[1]);
    HEAP32[path >> 2] = text;
    return a[0];
});
EM_JS(int, quoraneDownload, (const char* path, const char* name), {
    return Module.quorane.picker.download(UTF8ToString(path), UTF8ToString(name)) ? 1 : 0;
});
// The earlier folder is emptied first because rmdir refuses one that still has files. An error
// there is swallowed, so the new folder is made regardless.
EM_JS(void, quoraneSavePlace, (const char* folder, const char* earlier), {
    const e = UTF8ToString(earlier);
    if (e) {
        try {
            for (const n of FS.readdir(e)) if (n !== '.' && n !== '..') FS.unlink(e + '/' + n);
            FS.rmdir(e);
        } catch (err) { /* already gone */ }
    }
    FS.mkdirTree(UTF8ToString(folder));
});
EM_JS(char*, quoranePlainName, (const char* name), {
    return allocateUTF8(Module.quorane.picker.plainName(UTF8ToString(name), 'arquivo'));
});

constexpr const char* kSaveFolder = "/tmp/quorane-save/";

std::string lower(std::string s) {
    // tolower is undefined for negative values, which a plain char may hold, hence the cast.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Null for an unknown type: acceptFor then lists the extension alone.
const char* mimeOf(const std::string& ext) {
    static const std::map<std::string, const char*> types = {
        {"mp3", "audio/mpeg"},       {"ogg", "audio/ogg"},   {"wav", "audio/wav"},
        {"zip", "application/zip"},  {"tar", "application/x-tar"},
        {"xml", "text/xml,application/xml"},                 {"png", "image/png"},
        {"jpg", "image/jpeg"},       {"jpeg", "image/jpeg"}, {"txt", "text/plain"},
    };
    auto it = types.find(ext);
    return it == types.end() ? nullptr : it->second;
}

}  // namespace

// Builds the list for the page's file input: {".MP3", "png"} becomes
// ".mp3,audio/mpeg,.png,image/png". Unsuitable entries are skipped, so the result can be empty.
std::string PagePicker::acceptFor(const std::vector<std::string>& extensions) {
    std::string accept;
    for (std::string ext : extensions) {
        if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
        ext = lower(ext);
        bool plain = !ext.empty() && ext.size() <= 16;
        // Letters and digits alone pass: a comma would split the list, and "tar.gz" is dropped for
        // its dot.
        for (char c : ext) plain = plain && std::isalnum(static_cast<unsigned char>(c));
        if (!plain) continue;
        accept += (accept.empty() ? "." : ",.") + ext;
        if (const char* mime = mimeOf(ext)) accept += std::string(",") + mime;
    }
    return accept;
}

void PagePicker::open(const std::string& title, const std::string& accept, Answer done) {
    const int id = next_++;
    // Stored before the page is asked, so the answer finds its callback. The number must not be 0,
    // which quoraneTakePicked returns for an empty queue.
    waiting_[id] = std::move(done);
    quoranePick(id, accept.c_str(), title.c_str());
}

void PagePicker::pickFile(const std::string& extension, Answer done) {
    pickFileOfTypes("", {extension}, std::move(done));
}

void PagePicker::pickFileOfTypes(const std::string& title, const std::vector<std::string>& extensions, Answer done) {
    open(title, acceptFor(extensions), std::move(done));
}

void PagePicker::pickPicture(const std::string& title, Answer done) {
    open(title, ".png,.jpg,.jpeg,image/png,image/jpeg", std::move(done));
}

void PagePicker::pickSaveFile(const std::string&, const std::string& suggestedName, Answer done) {
    char* plain = quoranePlainName(suggestedName.c_str());
    const std::string name = plain;
    std::free(plain);
    // Only the last save place is kept: the file written at the one before has been downloaded.
    if (!saveFolder_.empty()) {
        // Forgets the paths in the previous folder, which is about to be deleted; written() then
        // ignores them.
        for (auto it = saves_.begin(); it != saves_.end();)
            it = it->first.compare(0, saveFolder_.size(), saveFolder_) == 0 ? saves_.erase(it) : std::next(it);
    }
    // A folder of its own for the save keeps the file name unchanged, as in
    // /tmp/quorane-save/7/backup.zip. The number comes from the counter the choices use.
    const std::string folder = kSaveFolder + std::to_string(next_++);
    quoraneSavePlace(folder.c_str(), saveFolder_.c_str());
    saveFolder_ = folder;
    const std::string path = folder + "/" + name;
    saves_[path] = name;
    // Queued for pump(), so the callback does not run inside this call.
    ready_.emplace_back(std::move(done), path);
}

// Paths that are not a current save place are ignored; the text must match exactly. The entry
// stays, so writing the same path again starts another download.
void PagePicker::written(const std::string& path) {
    auto it = saves_.find(path);
    if (it == saves_.end()) return;
    if (download(path, it->second)) log_.line("handed " + it->second + " to the browser's downloads");
    else log_.line("the saved file " + it->second + " could not be downloaded");
}

bool PagePicker::download(const std::string& path, const std::string& name) {
    return quoraneDownload(path.c_str(), name.c_str()) != 0;
}

void PagePicker::pump() {
    // Works on a moved-out list, since a callback may ask for another save place and append to
    // ready_ during the loop.
    auto ready = std::move(ready_);
    ready_.clear();
    for (auto& [done, path] : ready)
        if (done) done(path);
    char* path = nullptr;
    // Takes answers until the queue is empty. The path is reset after each round, also after a
    // continue, so a freed pointer is not carried on.
    for (int id; (id = quoraneTakePicked(&path)) != 0; path = nullptr) {
        // Stays empty for a cancelled choice, which sets it apart from a path.
        std::optional<std::string> picked;
        if (path) picked = std::string(path);
        std::free(path);
        auto it = waiting_.find(id);
        if (it == waiting_.end()) continue;
        // Moved out and erased before it runs, because the callback may open another choice and
        // change waiting_.
        Answer done = std::move(it->second);
        waiting_.erase(it);
        if (done) done(picked);
    }
}

}  // namespace quorane::backend
