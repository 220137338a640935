/*
 * Runs the shared life of a record screen: opening, the timed reload, saving, searching, importing
 * and going back. start() opens the screen, which starts a reload, and then imports old entries; a
 * successful save writes the list and starts another reload. Reloads can overlap, so a counter
 * leaves the rebuild to the newest, while paused_ and behindDetail_ decide when the loading panel
 * shows. Derived screens supply the list, the box contents and the detail state that Voltar()
 * compares before leaving.
 */
#include "records/list_screen.h"

#include <utility>

#include "core/records/record_file.h"
#include "platform/services.h"
#include "platform/settings.h"
#include "records/photo_slot.h"

namespace quorane {
namespace {

constexpr double kReloadPauseSeconds = 1;
constexpr const char* kDiscardQuestion = "Descartar as alterações?";

}  // namespace

ListScreen::ListScreen(const ListScreenSetup& setup) : setup_(setup) {
    // boxes_ is declared before photos_, so it is already built here and is destroyed after the
    // photo slot.
    if (setup_.photos) photos_ = std::make_unique<PhotoSlot>(boxes_);
}

// Defined here because the header only forward-declares PhotoSlot, and destroying the unique_ptr
// needs the complete type.
ListScreen::~ListScreen() = default;

void ListScreen::setText(Element* e, const std::string& text) {
    if (e) e->setText(text);
}

std::string ListScreen::fieldText(const Element* field) { return field ? field->text() : std::string(); }

void ListScreen::describe(Reflect& r) {
    describeConventions(r, kTransition | kToast | kTabs | kLoading, setup_.toast);
    r.field(setup_.index, current);
    r.field("noData", noData);
    boxes_.describe(r, setup_.boxes, setup_.box);
    question_.describe(r);
    r.op("Confirmar", [](ListScreen& s) { s.question().confirm(); });
    r.op("Cancelar", [](ListScreen& s) { s.question().cancel(); });
    r.op(setup_.reload, &ListScreen::startReload);
    r.op("Save", &ListScreen::Save);
    r.op("CheckPesquisa", &ListScreen::CheckPesquisa);
    r.op("CarregarAntigas", &ListScreen::CarregarAntigas);
    r.op("Voltar", &ListScreen::Voltar);
    if (photos_) {
        photos_->describe(r);
        r.op("GetPhoto", [](ListScreen& s) { s.photos().pick(); });
    }
}

void ListScreen::showState(StateView& s) {
    s.value(setup_.root, [this] { return rootJson(); });
    s.value("Atualizar", Atualizar);
    if (photos_) photos_->showState(s);
}

void ListScreen::start() {
    open();
    opened();
    CarregarAntigas();
    incomingTransition();
}

void ListScreen::onDestroy() {
    boxes_.detach();
    if (photos_) photos_->close(services());
}

void ListScreen::open() {
    findHub();
    if (photos_) {
        photos_->open(services(), scenes(), setup_.photos);
        // A box that stops showing its entry no longer wants its picture.
        boxes_.onRelease([photos = photos_.get()](Element& box, std::size_t) { photos->released(box); });
        // A picked file that is no photo says so; the entry keeps the picture it had.
        photos_->pickFailed = [this](const std::string& reason) {
            // The message is chosen by finding "too large" in the reason, so rewording that reason
            // at its source would bring up the general text instead.
            Toast("Foto não aberta", reason.find("too large") != std::string::npos
                                         ? "Esta imagem é grande demais. Escolha outra."
                                         : "Este arquivo não é uma imagem que o app saiba abrir. Escolha outra.");
        };
    }
    startReload();
}

bool ListScreen::detailTabOpen() const { return animatorOf(Abas).getInteger("Aba") == 1; }

void ListScreen::startReload() { startSequence(Reload()); }

Sequence ListScreen::Reload() {
    // When a file exists and the import saves during start(), reload 1 is still in its pause as
    // reload 2 begins. Reload 1 later finds reloads_ at 2 and stops before rebuilding.
    const unsigned reload = ++reloads_;
    // The exchange comes first so that this reload uses up the request even when the detail tab is
    // closed; with the operands swapped, it could stay set for a later reload.
    const bool behindDetail = std::exchange(behindDetail_, false) && detailTabOpen();
    if (recordExists()) {
        if (!behindDetail) Loading(true);
        paused_ = true;
        boxes_.clear(scenes());
        readListLater();
        // The read was started before this wait, so the two overlap: a read of 0.4 s still takes
        // the full second, and one of 3 s is waited for below.
        co_await Wait(kReloadPauseSeconds);
        const ListScreen* self = this;
        co_await Until([self] { return self->listRead(); });
        // A photo saved with the entry is written off the frame: the boxes are built once it is in its file.
        if (photos_) {
            const PhotoSlot* photos = photos_.get();
            co_await Until([photos] { return !photos->saving(); });
            // Done before the overtaken check, so a failed photo is reported and its entry
            // corrected even when a later reload does the rebuild.
            photosNotWritten();
        }
        if (reload != reloads_) co_return;  // a later reload rebuilds from the list it read
        Loading(false);
        paused_ = false;
        rebuild();
        preparePhotos();
    } else {
        // A reload still in its pause has been overtaken; its panel goes with it.
        if (paused_) Loading(false);
        paused_ = false;
        noFile();
        if (rebuildWithoutFile()) rebuild();
    }
    showNoData();
    afterRebuild();
}

void ListScreen::rebuild() {
    // A box is filled when it comes near the view, from the list held then.
    boxes_.rebuild(scenes(), entryCount(), [this](Element& box, std::size_t i) {
        // The list may have shrunk since the boxes were made: with 5 boxes and 4 entries left, box
        // 4 is not filled.
        if (i < entryCount()) fillBox(box, i);
    });
}

// Every entry's small copy, made while the boxes in view ask for nothing.
void ListScreen::preparePhotos() {
    if (!photos_) return;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < entryCount(); ++i)
        if (auto name = photoOf(i)) names.push_back(std::move(*name));
    photos_->prepareBoxes(names);
}

void ListScreen::showNoData() {
    if (noData) noData->setActive(entryCount() == 0);
}

bool ListScreen::saveList() {
    auto written = writeList();
    if (!written) {
        // No reload follows a failed save, so the request is dropped here; otherwise an unrelated
        // later reload would take it.
        behindDetail_ = false;
        saveFailed(written);
        return false;
    }
    showNoData();
    startReload();
    return true;
}

void ListScreen::saveFailed(const Result<void>& written) { saveWritten(written); }

void ListScreen::Save() { saveList(); }

void ListScreen::CheckPesquisa() {
    boxes_.filter(*services().culture, entryCount(), [this](std::size_t i) { return searchedFields(i); });
}

// Call this after the fields are filled, because it copies what they show; called earlier,
// Voltar() would ask about changes the user never made.
void ListScreen::detailOpened() { openedState_ = detailState(); }

void ListScreen::saved(const std::string& toastTitle, const std::string& toastText) {
    if (!saveList()) {
        // A new entry stays last in the list after a failed save. With 5 entries now held, current
        // becomes 4 and the tab edits that entry, so a second save does not add it twice.
        if (!Atualizar && entryCount() > 0) {
            Atualizar = true;
            current = int(entryCount() - 1);
        }
        return;
    }
    toastWhenStored(toastTitle, toastText);
    boxes_.clearSearch();
    SetAba(0);
}

bool ListScreen::firstPrayer(Element* button) {
    if (prayed_) return false;
    prayed_ = true;
    if (button) button->setInteractable(false);
    return true;
}

void ListScreen::allowPrayer(Element* button) {
    prayed_ = false;
    if (button) {
        button->setActive(true);
        button->setInteractable(true);
    }
}

void ListScreen::askDelete(std::function<void()> deleteEntry) {
    if (!Atualizar) return;  // a new entry has nothing stored to delete
    question_.ask(setup_.deleteQuestion, "Apagar", std::move(deleteEntry));
}

void ListScreen::Voltar() {
    if (!detailTabOpen()) {
        LoadScene("Home");
        return;
    }
    // This may run only after the user confirms, so paused_ is read at that moment and not when
    // the question was asked.
    auto close = [this] {
        SetAba(0);
        if (paused_) Loading(true);  // the list is still being rebuilt behind the detail tab
        if (setup_.backClearsSearch) boxes_.clearSearch();
    };
    if (detailState() != openedState_) question_.ask(kDiscardQuestion, "Descartar", close);
    else close();
}

void ListScreen::CarregarAntigas() {
    if (!setup_.legacyCount) return;
    LegacyImport import(*services().settings, setup_.legacyCount,
                        std::vector<LegacyKey>(setup_.legacyKeys.begin(), setup_.legacyKeys.end()));
    if (!import.run([this](const LegacySlot& slot) { importSlot(slot); })) return;
    saveList();
    Toast("Backup", setup_.legacyToast ? setup_.legacyToast : "");
}

void ListScreen::savePickedPhoto(std::size_t i) {
    if (!photos_) return;
    // Read before setPhotoOf() overwrites it: this is the name photosNotWritten() puts back if the
    // new file cannot be written.
    const std::optional<std::string> before = photoOf(i);
    if (auto name = photos_->savePicked()) {
        setPhotoOf(i, *name);
        photoBefore_[*name] = before;
    }
}

void ListScreen::photosNotWritten() {
    platform::FileError cause = platform::FileError::None;
    const std::vector<std::string> failed = photos_->takeFailures(cause);
    if (failed.empty()) {
        photoBefore_.clear();
        return;
    }
    // The entry is saved already, naming the photo that is not there: it names the one it had again.
    bool changed = false;
    for (const std::string& name : failed) {
        for (std::size_t i = 0; i < entryCount(); ++i) {
            if (photoOf(i) != name) continue;
            const auto before = photoBefore_.find(name);
            // If an entry went from "a" to "b" and "b" failed, it names "a" again. An entry that
            // had no photo, or a name with no record here, ends with none.
            setPhotoOf(i, before == photoBefore_.end() ? std::nullopt : before->second);
            changed = true;
        }
    }
    photoBefore_.clear();
    if (changed) (void)writeList();
    Toast("Foto não salva", saveFailureMessage(cause) + ". Escolha a foto de novo.");
}

void ListScreen::removePhoto(const std::optional<std::string>& photo) {
    if (photos_) photos_->remove(photo);
}

}  // namespace quorane
