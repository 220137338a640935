/*
 * Lets the user walk through folders and pick a file in a panel drawn in the app's own window,
 * then hands the path, or nothing, to the callback given to open(). FolderListing holds one
 * folder's sorted rows; InAppPicker turns touches into row indexes for choose(), which either
 * moves to another folder or yields a path that finish() posts to the queue. The view is an
 * Element tree that tree() rebuilds when revision_ differs from built_, so state changes that show
 * must go through changed(). Drawing and hit testing share the layout constants and scroll_ and
 * have to stay in step.
 */
#include "backends/desktop/picker_inapp.h"

#include <algorithm>
#include <fstream>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "backends/common/icu_culture.h"
#include "backends/desktop/system_desktop.h"

namespace quorane::backend {
namespace fs = std::filesystem;

namespace {

std::string lowerAscii(std::string s) {
    // A byte of a UTF-8 character can be negative as a plain char, and std::tolower is undefined
    // for that, hence the cast.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Names in the order a Portuguese reader expects ("Ébano" between "beta" and "zeta"); equal ones by bytes.
bool byName(const PickerEntry& a, const PickerEntry& b) {
    // Built once, at the first comparison, since a sort calls this many times.
    static const IcuCulture collation("pt-BR");
    const int c = collation.compare(a.name, b.name);
    // The byte comparison settles names the collation treats as equal, so std::sort, which is not
    // stable, still gives them a fixed order.
    return c != 0 ? c < 0 : a.name < b.name;
}

// The error_code overload makes a missing or forbidden path answer false instead of throwing.
bool isDirectory(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// ---- Looks (canvas pixels) ---------------------------------------------------------------------------

constexpr float kPanelX = 60, kPanelY = 170, kPanelW = 960, kPanelH = 1580, kPanelRadius = 40;
constexpr float kTitleH = 150;
constexpr float kPathH = 92;
constexpr float kFooterH = 170;
// 170 + 150 + 92 = 412, the canvas y where the first row starts when nothing is scrolled.
constexpr float kListY = kPanelY + kTitleH + kPathH;
// 1580 - 150 - 92 - 170 = 1168, room for about nine and a half rows of 124.
constexpr float kListH = kPanelH - kTitleH - kPathH - kFooterH;
constexpr float kRowH = 124;
constexpr float kCancelW = 300, kCancelH = 108;
constexpr float kCancelX = kPanelX + kPanelW - 44 - kCancelW;
// Centred in the footer: 1580 + (170 - 108) / 2 = 1611.
constexpr float kCancelY = kPanelY + kPanelH - kFooterH + (kFooterH - kCancelH) / 2;
constexpr float kTapSlop = 24;  // how far a finger may move and still tap

const Color kBackdrop{0.06f, 0.05f, 0.08f, 0.5f};
const Color kCream = Color::parse("#F6F1E9");
const Color kIndigo = Color::parse("#3F4E8C");
const Color kInk = Color::parse("#2B2722");
const Color kMuted = Color::parse("#786E62");
const Color kDivider = Color::parse("#E4DACB");
const Color kPressed = Color::parse("#EAE1D3");
const Color kWhite{1, 1, 1, 1};

// At most `max` characters (code points) of a name, the end replaced by "…" when cut.
std::string fitEnd(const std::string& s, std::size_t max) {
    std::size_t count = 0, cut = std::string::npos;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // UTF-8 continuation bytes (10xxxxxx) are skipped, so only the first byte of a character
        // counts and a cut never splits one.
        if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
        // Remembers where the last allowed character starts, as the "…" takes its place if more
        // follow. With max 4, "abcdef" becomes "abc…", while "abcd" stays whole.
        if (count == max - 1) cut = i;
        if (++count > max) return s.substr(0, cut) + "…";
    }
    return s;
}

// At most `max` characters of a path, the start replaced by "…" when cut.
std::string fitStart(const std::string& s, std::size_t max) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) starts.push_back(i);
    if (starts.size() <= max) return s;
    // Keeps the last max - 1 characters, leaving one place for the "…": with max 4, "abcdef"
    // becomes "…def". The end of a path is what tells folders apart.
    return "…" + s.substr(starts[starts.size() - (max - 1)]);
}

// The new element belongs to its parent; the returned reference lasts only as long as the tree,
// which build() replaces. Rectangles are canvas positions even for nested elements, not offsets
// from the parent.
Element& addBox(Element& parent, const Rect& r, const Color& color, float radius = 0) {
    auto e = std::make_unique<Element>();
    e->rect = r;
    e->setColor(color);
    e->setRadius(radius);
    return parent.add(std::move(e));
}

// A line of text shown as it is (file names are never markup), clipped to its box.
Element& addLabel(Element& parent, const Rect& r, const std::string& text, float size, const Color& color,
                  bool bold = false, HAlign align = HAlign::Left) {
    Element& e = addBox(parent, r, Color{1, 1, 1, 0});
    e.setIsInput(true);  // drawn literally and clipped; never focused, so no caret
    e.setInteractable(false);
    e.setTextOnly(text);
    e.setHasText(true);
    e.setFontSize(size);
    e.setTextColor(color);
    e.setBold(bold);
    e.setWrap(false);
    e.setHAlign(align);
    e.setVAlign(VAlign::Middle);
    return e;
}

Element& addIcon(Element& parent, const Rect& r, const std::string& name, const Color& color) {
    Element& e = addBox(parent, r, color);
    e.setSprite("icon:" + name);
    return e;
}

// The first extension with a known kind decides for the whole list: {"txt", ".MP3"} gives
// "audio_file". An empty list, or one without a known kind, gives "description".
std::string fileIconFor(const std::vector<std::string>& extensions) {
    for (const std::string& ext : extensions) {
        const std::string e = lowerAscii(!ext.empty() && ext[0] == '.' ? ext.substr(1) : ext);
        if (e == "png" || e == "jpg" || e == "jpeg" || e == "gif" || e == "webp" || e == "bmp") return "image";
        if (e == "mp3" || e == "ogg" || e == "wav" || e == "flac" || e == "m4a" || e == "opus") return "audio_file";
    }
    return "description";
}

}  // namespace

// ---- The listing -------------------------------------------------------------------------------------

FolderListing::FolderListing(std::vector<std::string> extensions) {
    // ".MP3" is stored as "mp3", the form matches() compares with; "" and "." are dropped. If
    // nothing remains, the listing accepts every file.
    for (std::string& e : extensions) {
        if (!e.empty() && e[0] == '.') e.erase(0, 1);
        if (!e.empty()) extensions_.push_back(lowerAscii(e));
    }
}

// Looks up one key of the desktop's user-dirs.dirs file. A missing file, a missing key or an
// unusable value leads to `fallback` under `home`; whether the folder exists is left to the
// caller.
std::string userFolder(const std::string& home, const std::string& name, const std::string& fallback) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string dirs = (config && *config ? std::string(config) : home + "/.config") + "/user-dirs.dirs";
    std::ifstream in(dirs);
    for (std::string line; std::getline(in, line);) {
        const std::string key = name + "=\"";
        if (line.rfind(key, 0) != 0) continue;
        std::string value = line.substr(key.size());
        // Searching from the end finds the closing quote even if something follows it on the line.
        const auto end = value.rfind('"');
        if (end == std::string::npos) break;
        value.resize(end);
        // With home "/home/u", the value "$HOME/Música" becomes "/home/u/Música"; 5 is the length
        // of "$HOME".
        if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
        // Only an absolute path is accepted. The first line with the key is final: if its value
        // fails here, later lines are not tried.
        if (!value.empty() && value[0] == '/') return value;
        break;
    }
    return (fs::path(home) / fallback).string();
}

// The user's music folder as the desktop names it ("Música" on a Portuguese desktop), else ~/Music.
static std::string musicFolder(const std::string& home) { return userFolder(home, "XDG_MUSIC_DIR", "Music"); }

// Tries the music folder, then the home folder, and ends at "/" so that there is a folder to open
// even when HOME is unset or stale.
std::string FolderListing::startFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home) {
        const std::string music = musicFolder(home);
        if (isDirectory(music)) return music;
        if (isDirectory(home)) return fs::path(home).lexically_normal().string();
    }
    return "/";
}

bool FolderListing::matches(const std::string& fileName) const {
    if (extensions_.empty()) return true;
    const auto dot = fileName.rfind('.');
    // A name without a dot, or whose only dot comes first (".mp3"), has no extension and is
    // refused once there is a filter. Only the last extension counts: "a.tar.MP3" is compared as
    // "mp3".
    if (dot == std::string::npos || dot == 0) return false;
    const std::string ext = lowerAscii(fileName.substr(dot + 1));
    return std::find(extensions_.begin(), extensions_.end(), ext) != extensions_.end();
}

// Replaces the folder and all its rows: the way up first, then folders, then matching files.
// Indexes from before the call are no longer valid.
void FolderListing::open(const std::string& folder) {
    std::error_code ec;
    fs::path p = folder.empty() ? fs::path("/") : fs::path(folder);
    if (p.is_relative()) p = fs::absolute(p, ec);
    // Resolves "." and ".." in the text alone, without following links: "/a/b/../c/" becomes
    // "/a/c/", and the loop below drops the last slash. With that slash left on, parent_path()
    // would give "/a/c" again and the way up would lead nowhere.
    p = p.lexically_normal();
    std::string s = p.string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    folder_ = s;
    entries_.clear();
    unreadable_ = false;
    // Added before the folder is read, so the user can still leave one that turns out to be
    // unreadable. The root has no such row.
    if (folder_ != "/") entries_.push_back({PickerEntry::Kind::Up, "..", fs::path(folder_).parent_path().string()});

    std::vector<PickerEntry> folders, files;
    fs::directory_iterator it(folder_, ec);
    if (ec) {
        unreadable_ = true;
        return;
    }
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        // A read error partway ends the listing but keeps the entries found so far, and
        // unreadable_ stays false.
        if (ec) break;
        const std::string name = it->path().filename().string();
        // Hidden files and folders are left out.
        if (name.empty() || name[0] == '.') continue;
        std::error_code sec;
        const fs::file_status st = fs::status(it->path(), sec);  // through links: a link to a folder opens it
        if (sec) continue;                                        // a broken link
        const std::string path = (fs::path(folder_) / name).string();
        if (fs::is_directory(st))
            folders.push_back({PickerEntry::Kind::Folder, name, path});
        else if (fs::is_regular_file(st) && matches(name))
            files.push_back({PickerEntry::Kind::File, name, path});
    }
    // Sorted apart so that folders stay ahead of files whatever their names.
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    entries_.insert(entries_.end(), folders.begin(), folders.end());
    entries_.insert(entries_.end(), files.begin(), files.end());
}

void FolderListing::up() {
    if (folder_ != "/") open(fs::path(folder_).parent_path().string());
}

// Returns a path only for a file that still exists. For the other kinds it changes the listing and
// returns nothing, which activate() takes as a sign to redraw from the top.
std::optional<std::string> FolderListing::choose(std::size_t index) {
    if (index >= entries_.size()) return std::nullopt;
    // A copy, because up() and open() clear entries_ and a reference into it would dangle.
    const PickerEntry entry = entries_[index];
    switch (entry.kind) {
        case PickerEntry::Kind::Up:
            up();
            return std::nullopt;
        case PickerEntry::Kind::Folder:
            open(entry.path);
            return std::nullopt;
        case PickerEntry::Kind::File: {
            std::error_code ec;
            if (fs::is_regular_file(entry.path, ec)) return entry.path;
            open(folder_);  // it went away meanwhile: show what is there now
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// ---- The chooser -------------------------------------------------------------------------------------

InAppPicker::InAppPicker(MainQueue& queue) : queue_(queue) {}
InAppPicker::~InAppPicker() = default;

void InAppPicker::open(const std::string& title, std::vector<std::string> extensions, Answer done,
                       const std::string& folder) {
    // One dialog at a time: the second request is answered with nothing and the open one carries
    // on with its own callback.
    if (open_) {
        queue_.post([done = std::move(done)] {
            if (done) done(std::nullopt);
        });
        return;
    }
    open_ = true;
    title_ = title;
    // Must come before the next line, which moves `extensions` away.
    fileIcon_ = fileIconFor(extensions);
    listing_ = FolderListing(std::move(extensions));
    listing_.open(folder.empty() ? FolderListing::startFolder() : folder);
    done_ = std::move(done);
    scroll_ = 0;
    pressing_ = dragging_ = false;
    pressed_ = {};
    changed();
}

void InAppPicker::cancel() {
    if (open_) finish(std::nullopt);
}

// Every way out of an open dialog ends here: cancel(), the button and a chosen file. The state is
// closed before the answer is posted, so the callback can open the chooser again.
void InAppPicker::finish(std::optional<std::string> answer) {
    open_ = false;
    pressing_ = dragging_ = false;
    pressed_ = {};
    changed();
    queue_.post([done = std::move(done_), answer = std::move(answer)] {
        if (done) done(answer);
    });
    // A moved-from std::function has an unspecified value, so it is emptied explicitly.
    done_ = nullptr;
}

float InAppPicker::maxScroll() const {
    // The notice shown for an unreadable folder takes up a row although it is not an entry;
    // build() counts the same way. Twenty rows give 20 * 124 - 1168 = 1312, and a list that fits
    // gives 0.
    const std::size_t rows = listing_.entries().size() + (listing_.unreadable() ? 1 : 0);
    return std::max(0.f, float(rows) * kRowH - kListH);
}

void InAppPicker::setScroll(float s) {
    s = std::clamp(s, 0.f, maxScroll());
    // Scrolling against either end leaves the value as it was and causes no rebuild.
    if (s != scroll_) {
        scroll_ = s;
        changed();
    }
}

Rect InAppPicker::cancelBox() {
    return {kCancelX, kCancelY, kCancelW, kCancelH};
}

// Not limited to the visible list: a row scrolled out gets a box above or below it. Row 3 at
// scroll 100 starts at 412 + 372 - 100 = 684.
Rect InAppPicker::rowBox(std::size_t row) const {
    return {kPanelX, kListY + float(row) * kRowH - scroll_, kPanelW, kRowH};
}

InAppPicker::Hit InAppPicker::hitTest(float x, float y) const {
    if (x >= kCancelX && x < kCancelX + kCancelW && y >= kCancelY && y < kCancelY + kCancelH)
        return {Target::Cancel, 0};
    if (x >= kPanelX && x < kPanelX + kPanelW && y >= kListY && y < kListY + kListH) {
        // The inverse of rowBox(): y 700 at scroll 100 gives 700 - 412 + 100 = 388, and 388 / 124
        // falls in row 3.
        const float at = y - kListY + scroll_;
        const std::size_t row = std::size_t(std::max(0.f, at) / kRowH);
        // Empty space below the entries, and the notice of an unreadable folder, hit nothing.
        if (row < listing_.entries().size()) return {Target::Row, row};
    }
    return {};
}

void InAppPicker::activate(const Hit& hit) {
    if (hit.target == Target::Cancel) {
        finish(std::nullopt);
    } else if (hit.target == Target::Row) {
        if (auto path = listing_.choose(hit.row)) {
            finish(std::move(path));
        } else {
            scroll_ = 0;  // another folder (or the same one, listed again)
            changed();
        }
    }
}

void InAppPicker::touch(TouchPhase phase, float x, float y) {
    if (!open_) return;
    switch (phase) {
        case TouchPhase::Began:
            pressing_ = true;
            dragging_ = false;
            pressed_ = hitTest(x, y);
            pressX_ = x;
            pressY_ = y;
            // Dragging is measured from this value and the press position, not from the previous
            // move, so rounding and clamping do not add up.
            pressScroll_ = scroll_;
            changed();
            break;
        case TouchPhase::Moved:
            if (!pressing_) break;
            // The distance is the sum of both axes: 15 across and 10 down make 25 and start a
            // drag. A press on Cancel never becomes one, so the finger may slide off the button
            // and back and still release it. A press elsewhere, even on the title bar, can drag
            // the list.
            if (!dragging_ && std::abs(y - pressY_) + std::abs(x - pressX_) > kTapSlop &&
                (pressed_.target == Target::Row || pressed_.target == Target::None)) {
                dragging_ = true;
                pressed_ = {};
                changed();
            }
            // The content follows the finger: pressed at y 900 with scroll 100, a move to 840
            // gives 160.
            if (dragging_) setScroll(pressScroll_ - (y - pressY_));
            break;
        case TouchPhase::Ended: {
            if (!pressing_) break;
            pressing_ = false;
            const Hit was = pressed_;
            pressed_ = {};
            changed();
            const Hit now = hitTest(x, y);
            // A tap counts only if the release finds the same target and row as the press. If the
            // wheel moved the list in between, another row may lie under the finger and nothing is
            // chosen.
            if (!dragging_ && was.target != Target::None && now.target == was.target && now.row == was.row)
                activate(was);
            dragging_ = false;
            break;
        }
        case TouchPhase::Stationary:
            break;
    }
}

void InAppPicker::wheel(float dy) {
    if (open_) setScroll(scroll_ + dy);
}

// The reference holds until a call that rebuilds the tree, so callers should ask again for each
// frame instead of keeping it.
const Element& InAppPicker::tree() {
    if (!tree_ || built_ != revision_) build();
    return *tree_;
}

void InAppPicker::build() {
    built_ = revision_;
    tree_ = std::make_unique<Element>();
    Element& root = *tree_;
    root.name = "InAppPicker";
    root.rect = {0, 0, kCanvasWidth, kCanvasHeight};
    // A closed chooser is a bare root without colour or children.
    if (!open_) return;
    root.setColor(kBackdrop);

    Element& panel = addBox(root, {kPanelX, kPanelY, kPanelW, kPanelH}, kCream, kPanelRadius);
    panel.setShadow(true);

    // The title bar: rounded at the top only (a square strip covers the rounding of its lower corners).
    addBox(panel, {kPanelX, kPanelY, kPanelW, kTitleH}, kIndigo, kPanelRadius);
    addBox(panel, {kPanelX, kPanelY + kTitleH - kPanelRadius, kPanelW, kPanelRadius}, kIndigo);
    addLabel(panel, {kPanelX + 48, kPanelY, kPanelW - 96, kTitleH}, fitEnd(title_, 30), 50, kWhite, true);

    // Where we are.
    addIcon(panel, {kPanelX + 44, kPanelY + kTitleH + 24, 44, 44}, "folder_open", kMuted);
    addLabel(panel, {kPanelX + 104, kPanelY + kTitleH, kPanelW - 148, kPathH}, fitStart(listing_.folder(), 48), 32,
             kMuted);
    addBox(panel, {kPanelX, kListY - 2, kPanelW, 2}, kDivider);

    // The rows in view.
    Element& list = addBox(panel, {kPanelX, kListY, kPanelW, kListH}, Color{1, 1, 1, 0});
    list.setScrollable(true);  // clips the rows to the list
    const auto& entries = listing_.entries();
    const std::size_t rows = entries.size() + (listing_.unreadable() ? 1 : 0);
    // Rows above the view are skipped: scroll 300 starts at row 2, whose top of 360 lies partly
    // above the list and is clipped.
    const std::size_t first = std::size_t(scroll_ / kRowH);
    for (std::size_t i = first; i < rows; ++i) {
        const float top = kListY + float(i) * kRowH - scroll_;
        if (top >= kListY + kListH) break;
        if (i >= entries.size()) {  // below the way up of a folder that cannot be read
            addIcon(list, {kPanelX + 44, top + 32, 60, 60}, "folder_off", kMuted);
            addLabel(list, {kPanelX + 130, top, kPanelW - 170, kRowH}, "Pasta sem acesso", 38, kMuted).setItalic(true);
            continue;
        }
        const PickerEntry& entry = entries[i];
        // Added before the icon and the label so that they are drawn over the highlight.
        if (pressed_.target == Target::Row && pressed_.row == i)
            addBox(list, {kPanelX, top, kPanelW, kRowH}, kPressed);
        const bool file = entry.kind == PickerEntry::Kind::File;
        const std::string icon = entry.kind == PickerEntry::Kind::Up ? "arrow_upward" : file ? fileIcon_ : "folder";
        addIcon(list, {kPanelX + 44, top + 32, 60, 60}, icon, file ? kMuted : kIndigo);
        addLabel(list, {kPanelX + 130, top, kPanelW - 170, kRowH}, fitEnd(entry.name, 34), 40, kInk, !file);
        addBox(list, {kPanelX + 130, top + kRowH - 2, kPanelW - 170, 2}, kDivider);
    }
    // Where the view is in a long list.
    if (const float max = maxScroll(); max > 0) {
        const float content = max + kListH;
        // The thumb's share of the track equals the visible share of the content: 20 rows give
        // 1168 * 1168 / 2480, about 550. The minimum of 60 keeps it visible in very long folders.
        const float h = std::max(60.f, kListH * kListH / content);
        // The thumb travels only kListH - h, so it touches the bottom of the list exactly when
        // scroll_ reaches its maximum.
        const float y = kListY + (kListH - h) * (scroll_ / max);
        addBox(list, {kPanelX + kPanelW - 18, y, 8, h}, Color{kIndigo.r, kIndigo.g, kIndigo.b, 0.35f}, 4);
    }

    // The footer.
    addBox(panel, {kPanelX, kPanelY + kPanelH - kFooterH, kPanelW, 2}, kDivider);
    const bool down = pressed_.target == Target::Cancel;
    Element& cancel = addBox(panel, {kCancelX, kCancelY, kCancelW, kCancelH}, down ? kPressed : kCream, kCancelH / 2);
    cancel.setBorderWidth(3);
    cancel.setBorderColor(kIndigo);
    addLabel(cancel, cancel.rect, "Cancelar", 42, kIndigo, true, HAlign::Center);
}

}  // namespace quorane::backend
