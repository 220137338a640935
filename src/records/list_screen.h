#pragma once
// The mechanics the personal-record screens share (the names book, the goals, the diary): a list tab rebuilt
// from the screen's record file by a timed reload, a search field that hides the boxes that do not match, a
// detail tab closed by the back control, a one-time import of entries an earlier version kept in stored
// settings, the questions asked before a deletion and before unsaved changes are dropped, and, for the
// screens whose entries have photos, the photo of the detail tab.
//
// An entry has no stored id: it is its position in the in-memory list, and its box is named with the decimal
// text of that position. A screen derives from RecordListScreen<Root, &Root::list> with its row of
// ListScreenSetup and supplies what is its own: the box contents, the searched fields, the order.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/records/record_file.h"
#include "core/screen.h"
#include "records/entry_photos.h"

namespace quorane {

class Plugin;

// What differs between the list screens, one constant per screen.
struct ListScreenSetup {
    const char* rootField;        // the controller field holding the root record ("listNames")
    const char* indexField;       // index of the entry in the detail tab ("idNome")
    const char* container;        // container of the entry boxes ("parent")
    const char* boxTemplate;      // the box template ("boxName")
    const char* reloadOperation;  // the reload sequence's operation ("Load", "LoadGoals")
    const char* toastField;       // the toast animator ("toastAnim", "ToastAnim")
    const char* photoFolder;      // under the app data folder ("/Fotos/Livro/"); nullptr: no photos
    const char* legacyCountKey;   // count key of the earlier version's entries ("qtdBook")
    const char* legacyToastText;  // text of the import's toast ("Nomes resgatados")
    const char* deleteQuestion;   // asked before an entry is deleted ("Apagar este nome?")
};

// One key of a legacy slot: the key is `prefix` + the slot number + `suffix` ("NomeBook" "3" "",
// "meta[" "3" "]").
struct LegacyKey {
    const char* prefix;
    const char* suffix;
    bool number = false;  // an int key; the others are strings
    std::string of(long long slot) const { return prefix + std::to_string(slot) + suffix; }
};

// The values of one legacy slot, read by the key's prefix ("NomeBook", "meta[").
class LegacySlot {
public:
    std::string text(const std::string& prefix) const;
    int number(const std::string& prefix) const;

private:
    friend class ListScreen;
    struct Value {
        std::string prefix, text;
        int number = 0;
    };
    std::vector<Value> values_;
};

class ListScreen : public Screen {
public:
    explicit ListScreen(const ListScreenSetup& setup) : setup_(setup) {}

    // Scene-supplied elements every list screen has.
    Element* Search = nullptr;
    Element* noData = nullptr;
    Element* noResult = nullptr;        // "Nenhum resultado": a search that matches no entry
    Element* painelConfirmar = nullptr;  // the question panel, bool "Open"
    Element* ConfirmTxt = nullptr;
    Element* ConfirmLabel = nullptr;  // the confirming answer's text
    Element* parentBoxes = nullptr;     // the box container (its set-up name is the screen's own)
    Element* boxTemplate = nullptr;
    // The photo of the detail tab and the picture shown when an entry has none (screens with photos).
    Element* Foto = nullptr;
    Element* DefaultPhoto = nullptr;

    int current = 0;         // index of the entry in the detail tab
    bool Atualizar = false;  // the detail tab edits an existing entry
    bool AddPhoto = false;   // a photo was picked since the detail tab was opened
    std::string path;        // the photo folder: the app data folder and the screen's folder

    void describe(Reflect& r) override;
    void onDestroy() override;

    // The search: shows the boxes whose entries match the text of `Search` (case and accents aside), every
    // box when it is empty; "Nenhum resultado" when nothing matches.
    void CheckPesquisa();
    // The back control: from the detail tab ("Aba" 1) back to the list tab, after asking when the entry has
    // unsaved changes (the search field emptied when `clearSearch`); from the list tab to "Home".
    void back(bool clearSearch);
    void Save();
    // The questions' answers.
    void Confirmar();
    void Cancelar();
    // Photos: picks one through the bridge, cut to the centred square, shown in `Foto`.
    void GetPhoto();

    // The box shown for entry i in the current rebuild, or nullptr (during a reload's pause there is none).
    Element* boxOf(std::size_t i) const { return i < boxes_.size() ? boxes_[i] : nullptr; }
    std::size_t boxCount() const { return boxes_.size(); }

    // The entry box that holds a control (the control itself when it is a box), or nullptr.
    Element* boxAround(Element* control) const;
    // The index of the entry whose box holds a control.
    std::optional<std::size_t> entryOf(Element* control) const;

    // The part of a box at a child path ({0, 1, 1}: child 1 of child 1 of child 0), or nullptr.
    static Element* childAt(Element* e, std::initializer_list<std::size_t> path) {
        for (std::size_t i : path) e = e ? e->child(i) : nullptr;
        return e;
    }
    static void setText(Element* e, const std::string& text) {
        if (e) e->setText(text);
    }
    static std::string fieldText(const Element* field) { return field ? field->text : std::string(); }

    // The decimal name of an entry box parsed back into its index; nullopt for any other name.
    static std::optional<std::size_t> entryIndex(const std::string& name);
    // The UTF-8 text cut after `units` UTF-16 code units (never inside a character), followed by `suffix`,
    // when it holds `units` or more code units; otherwise the text unchanged.
    static std::string shorten(const std::string& text, std::size_t units, const std::string& suffix);
    // Number of UTF-16 code units of a UTF-8 text.
    static std::size_t utf16Length(const std::string& text);
    // The highest slot of a legacy group that has any key in `settings`, or -1: what an import needs to
    // look at, whatever the count key claims.
    static long long highestLegacySlot(const platform::Settings& settings, const std::vector<LegacyKey>& keys);

protected:
    // The record file and the list.
    virtual bool recordExists() const = 0;
    // Reads the record file, which exists, into the screen's root record; false (the list kept) when it cannot
    // be read.
    virtual bool readList() = 0;
    virtual bool writeList() = 0;
    virtual std::size_t entryCount() const = 0;
    virtual nlohmann::json rootJson() const = 0;
    // Per screen.
    virtual void fillBox(Element& box, std::size_t i) = 0;
    // The searched text of entry i: fields tried in order, a match in any one is enough.
    virtual std::vector<std::string> searchedFields(std::size_t i) const = 0;
    // Orders the list just read (a stable sort; the stored order by default).
    virtual void orderList() {}
    // With no record file: true rebuilds the boxes from the list held (the diary), false only shows `noData`.
    virtual bool rebuildWithoutFile() const { return false; }
    virtual void noFile() {}
    virtual void afterRebuild() {}
    // What the detail tab shows, compared with what it showed when it was opened to find unsaved changes.
    virtual std::vector<std::string> detailState() const = 0;
    // The photo name of entry i, and giving it one (screens with photos).
    virtual OptString photoOf(std::size_t) const { return std::nullopt; }
    virtual void setPhotoOf(std::size_t, const std::string&) {}

    // The first steps of opening the screen: the hub, the photo folder and the bridge, and the reload started
    // (its first step runs at once, up to its pause).
    void open();
    // The reload sequence: read the file, 1 s pause behind the loading panel, rebuild the boxes.
    void startReload();
    // Writes the record file, shows `noData` for an empty list and starts a reload.
    void saveList();
    void showNoData();
    bool detailTabOpen() const;

    // The detail tab was just opened: what it shows now is its unchanged state.
    void detailOpened();
    // Asks `question` in the question panel, its confirming answer reading `answer`; `yes` runs when the user
    // confirms.
    void ask(const std::string& question, const std::string& answer, std::function<void()> yes);
    // Deleting the entry in the detail tab, after the question.
    void askDelete(std::function<void()> deleteEntry);
    // After the detail tab's entry was changed or added: the toast, the search emptied, the list tab, the save.
    void saved(const std::string& toastTitle, const std::string& toastText);
    // A prayer button pressed once since the entry was opened; false when this opening has one already.
    bool firstPrayer(Element* button);
    void allowPrayer(Element* button);

    // The legacy import. Does nothing when the count key is absent. Otherwise every slot from 0 to the count
    // inclusive (no further than the highest slot that has a key) is read; when its first key holds a
    // non-empty string, `add` gets the slot. Every key of every slot and the count key are deleted; then the
    // list is saved and the toast shown.
    void importLegacy(const std::vector<LegacyKey>& keys, const std::function<void(const LegacySlot&)>& add);

    // Photos.
    bool hasPhotos() const { return setup_.photoFolder != nullptr; }
    // Shows the photo of a name in `target` at `side` pixels, or the default picture.
    void showPhoto(Element* target, const OptString& name, int side);
    void showDefaultPhoto(Element* target);
    // A photo picked for the detail tab and still being decoded is no longer wanted (another entry opened).
    void dropPendingPick() { ++picks_; }
    // Saves the picked photo for entry i under a new name (when one was picked).
    void savePickedPhoto(std::size_t i);
    // Deletes the photo file of entry i, when there is one.
    void deletePhotoOf(std::size_t i);
    // The sides, in pixels, at which photos are decoded: the detail tab's, and the boxes' (drawn smaller).
    static constexpr int kDetailPhotoSide = 720;
    static constexpr int kBoxPhotoSide = 160;

    const ListScreenSetup& setup_;

private:
    bool inBox(const Element* target) const;
    unsigned replacePhotoOf(Element* target);
    Sequence Reload();
    void rebuild();
    void clearBoxes();

    std::vector<Element*> boxes_;
    unsigned picks_ = 0;  // photos asked for; only the last one asked is shown
    unsigned rebuilds_ = 0;  // box containers emptied; a box's photo that arrives after is dropped
    std::map<Element*, unsigned> photoRequests_;  // the last photo asked for each detail-tab picture
    unsigned reloads_ = 0;  // reloads started; a reload that finds a later one started leaves the rebuild to it
    bool paused_ = false;   // a reload is in its pause, behind the loading panel
    std::vector<std::string> openedState_;
    std::function<void()> onConfirm_;
    std::unique_ptr<EntryPhotos> photos_;
    platform::PictureHandle picked_;
    Plugin* plugin_ = nullptr;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // answers that arrive after the screen is gone
    bool prayed_ = false;  // one prayer per opening of an entry
};

// A list screen over a root record and its list field: reading, writing, counting and entry access.
template <class Root, auto ListField>
class RecordListScreen : public ListScreen {
protected:
    using List = std::remove_reference_t<decltype(*(std::declval<Root&>().*ListField))>;
    using Entry = typename List::value_type;

    explicit RecordListScreen(const ListScreenSetup& setup) : ListScreen(setup) {}

    Root root;

    // The list; a list saved once is never null again.
    List& entries() {
        auto& list = root.*ListField;
        if (!list) list.emplace();
        return *list;
    }
    Entry* entryAt(std::size_t i) {
        auto& list = root.*ListField;
        return list && i < list->size() ? &(*list)[i] : nullptr;
    }
    const Entry* entryAt(std::size_t i) const {
        const auto& list = root.*ListField;
        return list && i < list->size() ? &(*list)[i] : nullptr;
    }
    Entry* currentEntry() { return current >= 0 ? entryAt(std::size_t(current)) : nullptr; }

    // The entry the detail tab saves into: the edited one, or a new one at the end of the list (`edited` says
    // which). A picked photo is saved for it.
    Entry& savedEntry(bool& edited) {
        Entry* e = Atualizar ? currentEntry() : nullptr;
        edited = e != nullptr;
        if (!e) e = &entries().emplace_back();
        savePickedPhoto(std::size_t(e - entries().data()));
        return *e;
    }
    // The detail tab's entry and its photo deleted; then the list tab, the save and the toast.
    void deleteCurrent(const std::string& toastTitle, const std::string& toastText) {
        if (!currentEntry()) return;
        deletePhotoOf(std::size_t(current));
        entries().erase(entries().begin() + current);
        Atualizar = false;
        SetAba(0);
        Save();
        Toast(toastTitle, toastText);
    }
    std::size_t entryCount() const override {
        const auto& list = root.*ListField;
        return list ? list->size() : 0;
    }
    bool recordExists() const override { return RecordFile<Root>(services()).exists(); }
    bool readList() override {
        auto read = RecordFile<Root>(services()).load();
        if (!read) return false;
        root = std::move(*read);
        return true;
    }
    bool writeList() override {
        entries();
        return RecordFile<Root>(services()).save(root);
    }
    nlohmann::json rootJson() const override { return recordJson(AnyRecord{root}); }

    // A stable sort. The detail tab goes on with the same entry: `current` follows it to its new place.
    template <class Less>
    void stableOrder(Less less) {
        auto& list = root.*ListField;
        if (!list) return;
        std::vector<std::size_t> order(list->size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return less((*list)[a], (*list)[b]); });
        List sorted;
        sorted.reserve(order.size());
        int moved = current;
        for (std::size_t to = 0; to < order.size(); ++to) {
            sorted.push_back(std::move((*list)[order[to]]));
            if (current >= 0 && order[to] == std::size_t(current)) moved = int(to);
        }
        *list = std::move(sorted);
        current = moved;
    }
};

}  // namespace quorane
