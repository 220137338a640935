#include "records/list_screen.h"

#include <charconv>

#include "core/plugin.h"
#include "core/search.h"
#include "platform/clock.h"
#include "platform/culture.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/photo_loader.h"
#include "platform/work.h"
#include "platform/services.h"
#include "platform/settings.h"

namespace quorane {
namespace {

constexpr double kReloadPauseSeconds = 1;
constexpr const char* kDiscardQuestion = "Descartar as alterações?";

// Byte length of the UTF-8 sequence that starts with `lead`, and the UTF-16 code units of its character.
// A stray byte counts as one unit of one byte, as a replacement character would.
void sequenceOf(unsigned char lead, std::size_t& bytes, std::size_t& units) {
    units = 1;
    if (lead >= 0xF0 && lead < 0xF8) {
        bytes = 4;
        units = 2;
    } else if (lead >= 0xE0 && lead < 0xF0) {
        bytes = 3;
    } else if (lead >= 0xC0 && lead < 0xE0) {
        bytes = 2;
    } else {
        bytes = 1;
    }
}

}  // namespace

std::string LegacySlot::text(const std::string& prefix) const {
    for (const Value& v : values_)
        if (v.prefix == prefix) return v.text;
    return {};
}

int LegacySlot::number(const std::string& prefix) const {
    for (const Value& v : values_)
        if (v.prefix == prefix) return v.number;
    return 0;
}

std::size_t ListScreen::utf16Length(const std::string& text) {
    std::size_t total = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t bytes = 0, units = 0;
        sequenceOf(static_cast<unsigned char>(text[at]), bytes, units);
        at += bytes;
        total += units;
    }
    return total;
}

std::string ListScreen::shorten(const std::string& text, std::size_t units, const std::string& suffix) {
    if (utf16Length(text) < units) return text;
    std::size_t at = 0, counted = 0;
    while (at < text.size()) {
        std::size_t bytes = 0, u = 0;
        sequenceOf(static_cast<unsigned char>(text[at]), bytes, u);
        if (counted + u > units) break;  // a character whose two units straddle the cut stays out whole
        counted += u;
        at = std::min(text.size(), at + bytes);
    }
    return text.substr(0, at) + suffix;
}

std::optional<std::size_t> ListScreen::entryIndex(const std::string& name) {
    std::size_t v = 0;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), v);
    if (name.empty() || ec != std::errc() || end != name.data() + name.size()) return std::nullopt;
    return v;
}

Element* ListScreen::boxAround(Element* control) const {
    Element* box = control;
    while (box && box->parent && box->parent != parentBoxes) box = box->parent;
    return box && box->parent == parentBoxes ? box : nullptr;
}

std::optional<std::size_t> ListScreen::entryOf(Element* control) const {
    Element* box = boxAround(control);
    if (!box) return std::nullopt;
    auto index = entryIndex(box->name);
    if (!index || *index >= entryCount()) return std::nullopt;
    return index;
}

void ListScreen::describe(Reflect& r) {
    describeConventions(r, kTransition | kToast | kTabs | kLoading, setup_.toastField);
    r.state(setup_.rootField, [this] { return rootJson(); });
    r.state("Atualizar", [this] { return nlohmann::json(Atualizar); });
    r.field(setup_.indexField, current);
    r.field(setup_.container, parentBoxes);
    r.field(setup_.boxTemplate, boxTemplate);
    r.field("Search", Search);
    r.field("noData", noData);
    r.field("noResult", noResult);
    r.field("painelConfirmar", painelConfirmar);
    r.field("ConfirmTxt", ConfirmTxt);
    r.field("ConfirmLabel", ConfirmLabel);
    r.op(setup_.reloadOperation, [this](const Args&) { startReload(); });
    r.op("Save", [this](const Args&) { Save(); });
    r.op("CheckPesquisa", [this](const Args&) { CheckPesquisa(); });
    r.op("Confirmar", [this](const Args&) { Confirmar(); });
    r.op("Cancelar", [this](const Args&) { Cancelar(); });
    if (hasPhotos()) {
        r.state("AddPhoto", [this] { return nlohmann::json(AddPhoto); });
        r.state("path", [this] { return nlohmann::json(path); });
        r.field("Foto", Foto);
        r.field("DefaultPhoto", DefaultPhoto);
        r.op("GetPhoto", [this](const Args&) { GetPhoto(); });
    }
}

void ListScreen::onDestroy() {
    if (hasPhotos() && services().photos) services().photos->cancelAll();
}

void ListScreen::open() {
    findHub();
    if (hasPhotos()) {
        path = services().files->dataPath() + setup_.photoFolder;
        photos_ = std::make_unique<EntryPhotos>(services(), path);
        plugin_ = scenes().findObjectOfType<Plugin>();
    }
    startReload();
}

bool ListScreen::detailTabOpen() const { return animatorOf(Abas).getInteger("Aba") == 1; }

void ListScreen::startReload() { startSequence(Reload()); }

Sequence ListScreen::Reload() {
    const unsigned reload = ++reloads_;
    if (recordExists()) {
        Loading(true);
        paused_ = true;
        clearBoxes();
        if (readList()) orderList();
        co_await Wait(kReloadPauseSeconds);
        // A photo saved with the entry is written off the frame: the boxes are built once it is in its file.
        if (photos_) {
            const EntryPhotos* photos = photos_.get();
            co_await Until([photos] { return !photos->saving(); });
        }
        if (reload != reloads_) co_return;  // a later reload rebuilds from the list it read
        Loading(false);
        paused_ = false;
        rebuild();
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

void ListScreen::clearBoxes() {
    ++rebuilds_;
    boxes_.clear();
    if (parentBoxes) scenes().clearChildren(*parentBoxes);
    if (noResult) noResult->setActive(false);
}

// Every rebuild starts from an empty container, so that overlapping reloads never show an entry twice.
// Until the frame ends the removed boxes may still sit in the container; `boxes_` holds only the new ones.
void ListScreen::rebuild() {
    clearBoxes();
    if (!parentBoxes || !boxTemplate) return;
    const std::size_t n = entryCount();
    for (std::size_t i = 0; i < n; ++i) {
        Element& box = scenes().instantiate(*boxTemplate, *parentBoxes, std::to_string(i));
        box.setActive(true);
        boxes_.push_back(&box);
        fillBox(box, i);
    }
}

void ListScreen::showNoData() {
    if (noData) noData->setActive(entryCount() == 0);
}

void ListScreen::saveList() {
    writeList();
    showNoData();
    startReload();
}

void ListScreen::Save() { saveList(); }

// During a reload's pause there are fewer boxes than entries; only the boxes present are touched.
void ListScreen::CheckPesquisa() {
    const SearchQuery query(*services().culture, Search ? Search->text : std::string());
    bool any = false;
    const std::size_t n = std::min(entryCount(), boxes_.size());
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        bool match = query.empty();
        if (!match && i < n)
            for (const std::string& field : searchedFields(i))
                if (query.matches(field)) {
                    match = true;
                    break;
                }
        boxes_[i]->setActive(match);
        any = any || match;
    }
    if (noResult) noResult->setActive(!query.empty() && !any && !boxes_.empty());
}

void ListScreen::detailOpened() { openedState_ = detailState(); }

void ListScreen::ask(const std::string& question, const std::string& answer, std::function<void()> yes) {
    onConfirm_ = std::move(yes);
    if (ConfirmTxt) ConfirmTxt->setText(question);
    if (ConfirmLabel) ConfirmLabel->setText(answer);
    animatorOf(painelConfirmar).setBool("Open", true);
}

void ListScreen::Confirmar() {
    animatorOf(painelConfirmar).setBool("Open", false);
    if (auto yes = std::exchange(onConfirm_, nullptr)) yes();
}

void ListScreen::Cancelar() {
    animatorOf(painelConfirmar).setBool("Open", false);
    onConfirm_ = nullptr;
}

void ListScreen::saved(const std::string& toastTitle, const std::string& toastText) {
    Toast(toastTitle, toastText);
    if (Search) Search->setText("");
    SetAba(0);
    Save();
}

bool ListScreen::firstPrayer(Element* button) {
    if (prayed_) return false;
    prayed_ = true;
    if (button) button->interactable = false;
    return true;
}

void ListScreen::allowPrayer(Element* button) {
    prayed_ = false;
    if (button) {
        button->setActive(true);
        button->interactable = true;
    }
}

void ListScreen::askDelete(std::function<void()> deleteEntry) {
    if (!Atualizar) return;  // a new entry has nothing stored to delete
    ask(setup_.deleteQuestion, "Apagar", std::move(deleteEntry));
}

void ListScreen::back(bool clearSearch) {
    if (!detailTabOpen()) {
        LoadScene("Home");
        return;
    }
    auto close = [this, clearSearch] {
        SetAba(0);
        if (clearSearch && Search) Search->setText("");
    };
    if (detailState() != openedState_) ask(kDiscardQuestion, "Descartar", close);
    else close();
}

long long ListScreen::highestLegacySlot(const platform::Settings& settings, const std::vector<LegacyKey>& keys) {
    long long highest = -1;
    for (const auto& entry : settings.entries()) {
        for (const LegacyKey& k : keys) {
            const std::string prefix = k.prefix, suffix = k.suffix;
            const std::string& key = entry.key;
            if (key.size() <= prefix.size() + suffix.size() || key.compare(0, prefix.size(), prefix) != 0 ||
                key.compare(key.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            const std::string digits = key.substr(prefix.size(), key.size() - prefix.size() - suffix.size());
            long long slot = 0;
            auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), slot);
            // Slot numbers are written without leading zeros or signs.
            if (ec != std::errc() || end != digits.data() + digits.size() || slot < 0 ||
                (digits.size() > 1 && digits[0] == '0'))
                continue;
            highest = std::max(highest, slot);
        }
    }
    return highest;
}

void ListScreen::importLegacy(const std::vector<LegacyKey>& keys, const std::function<void(const LegacySlot&)>& add) {
    platform::Settings& settings = *services().settings;
    if (!settings.hasKey(setup_.legacyCountKey)) return;
    // The count comes from outside: the scan goes no further than the slots that have keys.
    const long long n = std::min<long long>(settings.getInt(setup_.legacyCountKey), highestLegacySlot(settings, keys));
    for (long long i = 0; i <= n; ++i) {
        LegacySlot slot;
        for (const LegacyKey& k : keys) {
            const std::string key = k.of(i);
            LegacySlot::Value v{k.prefix, {}, 0};
            if (k.number) v.number = settings.getInt(key);
            else v.text = settings.getString(key);
            slot.values_.push_back(std::move(v));
        }
        if (!keys.empty() && !slot.values_.front().text.empty()) add(slot);
        for (const LegacyKey& k : keys) settings.deleteKey(k.of(i));
    }
    settings.deleteKey(setup_.legacyCountKey);
    saveList();
    Toast("Backup", setup_.legacyToastText);
}

// ---- Photos --------------------------------------------------------------------------------------------

void ListScreen::GetPhoto() {
    if (!hasPhotos()) return;
    if (!plugin_) plugin_ = scenes().findObjectOfType<Plugin>();
    if (!plugin_) {
        services().log->line("Erro: no bridge to pick a photo");
        return;
    }
    std::weak_ptr<int> alive = alive_;
    // The picture is decoded and its square cut away from the frame loop (many megapixels each); by the time
    // it is ready a later pick, or another entry opened, may have taken its place.
    const unsigned pick = ++picks_;
    auto picked = plugin_->TakeImage("Select image", [this, alive, pick](platform::PictureHandle texture,
                                                                          const std::string&) {
        if (alive.expired() || !texture || pick != picks_) return;
        // The full square is what is saved; the detail tab shows it at the size it is drawn, so that the first
        // drawing has no picture of many megapixels to convert either.
        auto square = std::make_shared<platform::Picture>();
        auto shown = std::make_shared<platform::Picture>();
        platform::runOffFrame(
            services().work,
            [texture, square, shown] {
                *square = EntryPhotos::centredSquare(*texture);
                if (square->width > kDetailPhotoSide) *shown = EntryPhotos::scaledToFit(*square, kDetailPhotoSide);
            },
            [this, alive, pick, square, shown] {
                if (alive.expired() || pick != picks_) return;
                picked_ = square;
                if (Foto) {
                    replacePhotoOf(Foto);
                    Foto->picture = shown->width > 0 ? platform::PictureHandle(shown) : picked_;
                    Foto->sprite.clear();
                }
                AddPhoto = true;
            });
    });
    if (!picked) services().log->line("Erro: " + picked.error());
}

bool ListScreen::inBox(const Element* target) const {
    for (const Element* e = target; e; e = e->parent)
        if (e == parentBoxes) return true;
    return false;
}

// Whatever a picture of the detail tab shows now, a photo still on its way for it is no longer wanted.
unsigned ListScreen::replacePhotoOf(Element* target) { return inBox(target) ? 0 : ++photoRequests_[target]; }

void ListScreen::showDefaultPhoto(Element* target) {
    if (!target) return;
    replacePhotoOf(target);
    target->picture = DefaultPhoto ? DefaultPhoto->picture : nullptr;
    target->sprite = DefaultPhoto ? DefaultPhoto->sprite : std::string();
}

void ListScreen::showPhoto(Element* target, const OptString& name, int side) {
    if (!target) return;
    showDefaultPhoto(target);
    if (!photos_ || !name || name->empty()) return;
    const std::string file = photos_->fileOf(*name);
    if (!services().files->exists(file) || !services().photos) return;
    // The element may be gone, or showing another entry, by the time the picture is ready.
    const bool box = inBox(target);
    const unsigned request = replacePhotoOf(target);
    const unsigned generation = rebuilds_;
    std::weak_ptr<int> alive = alive_;
    services().photos->load(file, side, [this, alive, target, request, generation,
                                         box](Result<platform::PictureHandle> picture) {
        if (alive.expired()) return;
        if (box && generation != rebuilds_) return;
        if (!box) {
            auto it = photoRequests_.find(target);
            if (it == photoRequests_.end() || it->second != request) return;
        }
        if (!picture) {
            services().log->line("Foto: " + picture.error());
            return;  // the default picture stays
        }
        target->picture = *picture;
        target->sprite.clear();
    });
}

void ListScreen::savePickedPhoto(std::size_t i) {
    if (!AddPhoto || !picked_ || !photos_) return;
    const std::string name = photos_->newName(services().clock->now());
    setPhotoOf(i, name);
    photos_->save(picked_, name);
}

void ListScreen::deletePhotoOf(std::size_t i) {
    if (!photos_) return;
    if (OptString name = photoOf(i); name && !name->empty()) photos_->remove(*name);
}

}  // namespace quorane
