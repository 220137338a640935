#pragma once
// The mechanics the personal-record screens share (the names book, the goals, the diary): a list tab rebuilt
// from the screen's record file by a timed reload, a search field that hides the boxes that do not match, a
// detail tab closed by the back control, and a one-time import of entries an earlier version kept in stored
// settings.
//
// An entry has no stored id: it is its position in the in-memory list, and its box is named with the decimal
// text of that position. A screen derives from ListScreen and supplies the per-screen pieces (file, reading,
// writing, the box contents, the searched fields).
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/screen.h"

namespace quorane {

namespace platform {
class Settings;
class Culture;
}  // namespace platform

class ListScreen : public Screen {
public:
    // Scene-supplied elements every list screen has.
    Element* Search = nullptr;
    Element* noData = nullptr;

    // The search: shows the boxes whose entries match the text of `Search`, every box when it is empty.
    void CheckPesquisa();
    // The back control: from the detail tab ("Aba" 1) back to the list tab (the search field emptied when
    // `clearSearch`); from the list tab to "Home".
    void back(bool clearSearch);

    // The box shown for entry i in the current rebuild, or nullptr (during a reload's pause there is none).
    Element* boxOf(std::size_t i) const { return i < boxes_.size() ? boxes_[i] : nullptr; }
    std::size_t boxCount() const { return boxes_.size(); }

    // The decimal name of an entry box parsed back into its index; nullopt for any other name.
    static std::optional<std::size_t> entryIndex(const std::string& name);
    // The UTF-8 text cut after `units` UTF-16 code units (never inside a character), followed by `suffix`,
    // when it holds `units` or more code units; otherwise the text unchanged.
    static std::string shorten(const std::string& text, std::size_t units, const std::string& suffix);
    // Number of UTF-16 code units of a UTF-8 text.
    static std::size_t utf16Length(const std::string& text);

protected:
    // The per-screen pieces.
    virtual std::string recordPath() const = 0;  // full path of the record file
    // Reads the record file, which exists, into the screen's root record; false (the list kept) when it cannot
    // be read.
    virtual bool readList() = 0;
    virtual bool writeList() = 0;
    virtual std::size_t entryCount() const = 0;
    virtual Element* boxContainer() const = 0;
    virtual Element* boxTemplate() const = 0;
    virtual void fillBox(Element& box, std::size_t i) = 0;
    // Whether entry i matches the search; `needle` is already upper-cased.
    virtual bool matches(std::size_t i, const std::string& needle) const = 0;
    // Orders the list just read (a stable sort; the stored order by default).
    virtual void orderList() {}
    // With no record file: true rebuilds the boxes from the list held (the diary), false only shows `noData`.
    virtual bool rebuildWithoutFile() const { return false; }
    virtual void noFile() {}
    virtual void afterRebuild() {}

    // The reload sequence: read the file, 1 s pause behind the loading panel, rebuild the boxes.
    void startReload();
    // Writes the record file, shows `noData` for an empty list and starts a reload.
    void saveList();
    void showNoData();
    bool detailTabOpen() const;
    // Upper-cased as the device's culture does.
    std::string upper(const std::string& text) const;
    bool containsUpper(const std::string& field, const std::string& needle) const;

    // The legacy import. Returns false when `countKey` is absent. Otherwise every slot from 0 to the count
    // inclusive is read: `slotKeys(i)` names its keys, the first being the presence key; when that holds a
    // non-empty string, `add` gets the slot's values in key order. Every key of every slot and the count key
    // are deleted; then the list is saved and the toast shown.
    bool importLegacy(const std::string& countKey, const std::function<std::vector<std::string>(int)>& slotKeys,
                      const std::function<void(const std::vector<std::string>&)>& add, const std::string& toastTitle,
                      const std::string& toastText);

private:
    Sequence Reload();
    void rebuild();
    void clearBoxes();

    std::vector<Element*> boxes_;
    unsigned reloads_ = 0;  // reloads started; a reload that finds a later one started leaves the rebuild to it
    bool paused_ = false;   // a reload is in its pause, behind the loading panel
};

}  // namespace quorane
