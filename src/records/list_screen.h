#pragma once
// What the personal-record screens share (the names book, the goals, the diary): a list tab rebuilt from the
// screen's record file by a timed reload, a detail tab closed by the back control, and the parts they are
// composed of: the boxes with the search (BoxList), the question before something is lost (QuestionPanel),
// the one-time import of an earlier version's entries (LegacyImport) and, for the screens whose entries have
// photos, the photos (PhotoSlot).
//
// An entry has no stored id: it is its position in the in-memory list, and its box is named with the decimal
// text of that position. A screen derives from RecordListScreen<Root, &Root::list> with its ListScreenSetup
// and supplies what is its own: the box contents, the searched fields, the order, the legacy slots.
#include <cstddef>
#include <functional>
#include <memory>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/screen.h"
#include "records/box_list.h"
#include "records/legacy_import.h"
#include "records/question_panel.h"

namespace quorane {

class PhotoSlot;

// What differs between the list screens: one row per screen, naming only what is not the default.
struct ListScreenSetup {
    const char* root = nullptr;             // the controller field holding the root record ("listNames")
    const char* index = nullptr;            // index of the entry in the detail tab ("idNome")
    const char* boxes = "parent";           // container of the entry boxes
    const char* box = nullptr;              // the box template ("boxName")
    const char* reload = "Load";            // the reload sequence's operation
    const char* toast = "toastAnim";        // the toast animator
    const char* photos = nullptr;           // under the app data folder ("/Fotos/Livro/"); nullptr: no photos
    const char* legacyCount = nullptr;      // count key of the earlier version's entries ("qtdBook")
    std::span<const LegacyKey> legacyKeys;  // the keys of one of its slots, the entry's text first
    const char* legacyToast = nullptr;      // text of the import's toast ("Nomes resgatados")
    const char* deleteQuestion = nullptr;   // asked before an entry is deleted ("Apagar este nome?")
    bool backClearsSearch = false;          // the back control from the detail tab empties the search
};

class ListScreen : public Screen {
public:
    explicit ListScreen(const ListScreenSetup& setup);
    ~ListScreen() override;

    Element* noData = nullptr;

    int current = 0;         // index of the entry in the detail tab
    bool Atualizar = false;  // the detail tab edits an existing entry

    // Besides the parts' own: the root record, the index, "Atualizar", "noData", the reload operation,
    // "Save", "CheckPesquisa", "CarregarAntigas" and "Voltar".
    void describe(Reflect& r) override;
    void showState(StateView& s) override;
    // Opens the screen, imports the earlier version's entries, then the incoming transition.
    void start() override;
    void onDestroy() override;

    BoxList& boxes() { return boxes_; }
    const BoxList& boxes() const { return boxes_; }
    QuestionPanel& question() { return question_; }
    // The photos; only for a screen whose setup names a photo folder.
    PhotoSlot& photos() { return *photos_; }
    const PhotoSlot& photos() const { return *photos_; }
    bool hasPhotos() const { return photos_ != nullptr; }

    // The search over the boxes.
    void CheckPesquisa();
    // The back control: from the detail tab ("Aba" 1) back to the list tab, after asking when the entry has
    // unsaved changes (the search emptied when the setup says so); from the list tab to "Home".
    void Voltar();
    void Save();
    // The legacy import, once the count key is there: then the list is saved and the toast shown.
    void CarregarAntigas();

    static void setText(Element* e, const std::string& text);
    static std::string fieldText(const Element* field);

protected:
    // The record file and the list.
    virtual bool recordExists() const = 0;
    // Starts reading the record file, which exists, into the screen's root record (ordered once read; the list
    // kept when it cannot be read). A long file is read and decoded as a task; the list is in place once
    // listRead(), or as soon as anything asks for it.
    virtual void readListLater() = 0;
    virtual bool listRead() const = 0;
    virtual Result<void> writeList() = 0;
    virtual std::size_t entryCount() const = 0;
    virtual nlohmann::json rootJson() const = 0;
    // Per screen.
    virtual void fillBox(Element& box, std::size_t i) = 0;
    // The searched text of entry i: fields tried in order, a match in any one is enough.
    virtual std::vector<std::string> searchedFields(std::size_t i) const = 0;
    // One slot of the earlier version that holds an entry: the screen adds it to its list.
    virtual void importSlot(const LegacySlot&) {}
    // Orders the list just read (a stable sort; the stored order by default).
    virtual void orderList() {}
    // With no record file: true rebuilds the boxes from the list held (the diary), false only shows `noData`.
    virtual bool rebuildWithoutFile() const { return false; }
    virtual void noFile() {}
    virtual void afterRebuild() {}
    // Once the screen is open and before the import, what the screen sets up itself.
    virtual void opened() {}
    // What the detail tab shows, compared with what it showed when it was opened to find unsaved changes.
    virtual std::vector<std::string> detailState() const = 0;
    // The photo name of entry i, and giving it one (screens with photos).
    virtual std::optional<std::string> photoOf(std::size_t) const { return std::nullopt; }
    virtual void setPhotoOf(std::size_t, const std::optional<std::string>&) {}

    // The next reload leaves the detail tab usable while it stays open (a prayer saved from it): the loading
    // panel covers the list only, when the user goes back to it during the pause.
    void reloadBehindDetail() { behindDetail_ = true; }
    // The first steps of opening the screen: the hub, the photos, and the reload started (its first step runs
    // at once, up to its pause).
    void open();
    // The reload sequence: the file read during a 1 s pause behind the loading panel, then the boxes rebuilt.
    void startReload();
    // Writes the record file, shows `noData` for an empty list and starts a reload; false when the file could
    // not be written: the list held and the boxes shown stay as they are, and the toast says why.
    bool saveList();
    // The toast of a save that failed.
    void saveFailed(const Result<void>& written);
    void showNoData();
    bool detailTabOpen() const;
    // The index of the entry whose box holds a control.
    std::optional<std::size_t> entryOf(Element* control) const { return boxes_.entryOf(control, entryCount()); }

    // The detail tab was just opened: what it shows now is its unchanged state.
    void detailOpened();
    // Deleting the entry in the detail tab, after the question.
    void askDelete(std::function<void()> deleteEntry);
    // After the detail tab's entry was changed or added: the save, then the toast (once the save is stored),
    // the search emptied and the list tab. A save that fails leaves the detail tab open with what it shows, and
    // the entry in the list held (an added one is from then on the entry the tab edits), so that saving again
    // tries again.
    void saved(const std::string& toastTitle, const std::string& toastText);
    // A prayer button pressed once since the entry was opened; false when this opening has one already.
    bool firstPrayer(Element* button);
    void allowPrayer(Element* button);

    // Saves the photo picked for entry i under a new name (when one was picked).
    void savePickedPhoto(std::size_t i);
    // After a save: a photo that could not be written is said, and its entry keeps the photo it had before.
    void photosNotWritten();
    std::map<std::string, std::optional<std::string>> photoBefore_;  // a photo saved -> the one it replaces
    // Deletes a photo file, when there is one.
    void removePhoto(const std::optional<std::string>& photo);

    const ListScreenSetup& setup_;

private:
    Sequence Reload();
    void rebuild();
    void preparePhotos();

    BoxList boxes_;
    QuestionPanel question_;
    std::unique_ptr<PhotoSlot> photos_;
    unsigned reloads_ = 0;  // reloads started; a reload that finds a later one started leaves the rebuild to it
    bool paused_ = false;   // a reload is in its pause, behind the loading panel
    bool behindDetail_ = false;  // the next reload keeps its panel off the open detail tab
    std::vector<std::string> openedState_;
    bool prayed_ = false;  // one prayer per opening of an entry
};

}  // namespace quorane
