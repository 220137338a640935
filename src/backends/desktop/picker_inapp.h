#pragma once
// The file chooser drawn inside the window, for desktops without one of their own: a modal panel over the
// app's frame listing a folder (its sub-folders first, then the files of the wanted types), with a ".." row
// to go up and a "Cancelar" button. `FolderListing` is the model (no drawing, no SDL); `InAppPicker` adds the
// scroll, the touches and the element tree the desktop renderer draws over the app.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/touch.h"
#include "runtime/ui.h"

namespace quorane::backend {

class MainQueue;

// A folder of the user's as the desktop names it in user-dirs.dirs (`name` "XDG_MUSIC_DIR" may give
// "$HOME/Música"), else `home` + "/" + `fallback`.
std::string userFolder(const std::string& home, const std::string& name, const std::string& fallback);

struct PickerEntry {
    enum class Kind { Up, Folder, File };
    Kind kind = Kind::File;
    std::string name;  // as listed (".." for the way up)
    std::string path;  // the full path it leads to
};

// One folder's entries, filtered by file type, and the moves between folders.
class FolderListing {
public:
    // `extensions`: "mp3", ".PNG" ... compared without case; none lists every file.
    explicit FolderListing(std::vector<std::string> extensions = {});

    // Where a chooser starts: $HOME/Music, else $HOME, else "/".
    static std::string startFolder();

    // Lists `folder` (made absolute and normal). An unreadable folder lists nothing but the way up.
    void open(const std::string& folder);
    // The folder above (by name, so that a folder reached through a link goes back where it came from).
    void up();

    const std::string& folder() const { return folder_; }
    const std::vector<PickerEntry>& entries() const { return entries_; }
    bool unreadable() const { return unreadable_; }

    // Whether a file name has one of the wanted extensions.
    bool matches(const std::string& fileName) const;

    // Acts on an entry: ".." and folders are opened (nothing is answered); a file answers its full path.
    std::optional<std::string> choose(std::size_t index);

private:
    std::vector<std::string> extensions_;  // lower case, without the dot
    std::string folder_;
    std::vector<PickerEntry> entries_;
    bool unreadable_ = false;
};

class InAppPicker {
public:
    using Answer = std::function<void(std::optional<std::string>)>;

    // Answers are posted on `queue`, which the main thread drains once per frame.
    explicit InAppPicker(MainQueue& queue);
    ~InAppPicker();

    // Whether a window shows the chooser. Without one, nothing can be picked in the app.
    void attach(bool on) { attached_ = on; }
    bool attached() const { return attached_; }

    // Opens the chooser in `folder` (empty: startFolder()). While one is open, another request is answered
    // nothing at once.
    void open(const std::string& title, std::vector<std::string> extensions, Answer done,
              const std::string& folder = "");
    bool isOpen() const { return open_; }
    // Closes it, answering nothing.
    void cancel();

    // Input in canvas pixels: a tap on a row or on "Cancelar", a drag to scroll; the wheel scrolls by `dy`
    // pixels (positive: further down the list).
    void touch(TouchPhase phase, float x, float y);
    void wheel(float dy);

    // Where a row of the list (as scrolled now) and the "Cancelar" button are.
    static Rect cancelBox();
    Rect rowBox(std::size_t row) const;

    const FolderListing& listing() const { return listing_; }
    float scroll() const { return scroll_; }
    float maxScroll() const;

    // Changes whenever the picture of the chooser changes (opened, closed, scrolled, pressed, moved).
    unsigned revision() const { return revision_; }

    // The chooser as an element tree with its rectangles set, in canvas pixels (covers the whole canvas).
    const Element& tree();

private:
    enum class Target { None, Row, Cancel };
    struct Hit {
        Target target = Target::None;
        std::size_t row = 0;
    };
    Hit hitTest(float x, float y) const;
    void activate(const Hit& hit);
    void finish(std::optional<std::string> answer);
    void setScroll(float s);
    void changed() { ++revision_; }
    void build();

    MainQueue& queue_;
    bool attached_ = false;
    bool open_ = false;
    std::string title_;
    std::string fileIcon_;
    FolderListing listing_;
    Answer done_;
    float scroll_ = 0;
    // The touch in progress.
    bool pressing_ = false, dragging_ = false;
    Hit pressed_;
    float pressX_ = 0, pressY_ = 0, pressScroll_ = 0;
    unsigned revision_ = 0, built_ = ~0u;
    std::unique_ptr<Element> tree_;
};

}  // namespace quorane::backend
