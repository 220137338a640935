/*
 * Fills the shared detail tab for a new or an existing entry and records prayers on the open one.
 * Opening sets `Atualizar`, which decides whether pray() has an entry to work on, and an existing
 * entry also sets `current`. A prayer changes the entry in memory and the tab's texts first, then
 * reloads the list behind the tab and saves it. The photo calls go to the screen's PhotoSlot.
 */
#include "records/prayed_list_screen.h"

#include <cstdint>

#include "platform/clock.h"
#include "platform/services.h"
#include "records/photo_slot.h"

namespace quorane {

template <class Root, auto ListField>
PrayedListScreen<Root, ListField>::PrayedListScreen(const ListScreenSetup& setup) : Base(setup) {}

template <class Root, auto ListField>
void PrayedListScreen<Root, ListField>::describe(Reflect& r) {
    ListScreen::describe(r);
    r.field("btnOrar", btnOrar);
    r.field("btnDeletar", btnDeletar);
    r.field("LastTxt", LastTxt);
    r.field("CountTxt", CountTxt);
}

// The last day of 2021 gives "-", while 5 March 2022 gives "05/03".
template <class Root, auto ListField>
std::string PrayedListScreen<Root, ListField>::lastPrayer(DateTime last) {
    return last.civil().year < 2022 ? "-" : last.format("dd/MM");
}

template <class Root, auto ListField>
void PrayedListScreen<Root, ListField>::openNewEntry() {
    this->SetAba(1);
    scrollDetailToTop();
    ListScreen::setText(LastTxt, "-");
    ListScreen::setText(CountTxt, "-");
    if (btnOrar) btnOrar->setActive(false);
    if (btnDeletar) btnDeletar->setActive(false);
    PhotoSlot& photos = this->photos();
    photos.showDefault(photos.Foto);
    // Also turns away a pick still being decoded for the entry open before, which would otherwise
    // appear in this one.
    photos.startOver();
    // `current` keeps its old value here; with this flag false, pray() and savedEntry() don't use
    // it.
    this->Atualizar = false;
}

template <class Root, auto ListField>
void PrayedListScreen<Root, ListField>::scrollDetailToTop() {
    if (Element* detail = this->Abas ? this->Abas->child(1) : nullptr) detail->setScrollY(0);
}

// The entry is looked up before anything changes, so an index out of range leaves the tab and
// `current` as they were.
template <class Root, auto ListField>
auto PrayedListScreen<Root, ListField>::openEntry(std::size_t i) -> const Entry* {
    const Entry* e = this->entryAt(i);
    if (!e) return nullptr;
    this->current = int(i);
    this->SetAba(1);
    scrollDetailToTop();
    ListScreen::setText(LastTxt, lastPrayer(e->ultimaOracao));
    ListScreen::setText(CountTxt, std::to_string(e->prayers));
    PhotoSlot& photos = this->photos();
    photos.show(photos.Foto, e->pathPhoto, PhotoSlot::kDetailPhotoSide);
    this->allowPrayer(btnOrar);
    if (btnDeletar) btnDeletar->setActive(true);
    photos.startOver();
    this->Atualizar = true;
    return e;
}

template <class Root, auto ListField>
auto PrayedListScreen<Root, ListField>::pray() -> Entry* {
    Entry* e = this->Atualizar ? this->currentEntry() : nullptr;
    if (!e || !this->firstPrayer(btnOrar)) return nullptr;
    // The count stays at INT32_MAX once there, as one more would overflow; the date is still
    // renewed.
    if (e->prayers < INT32_MAX) ++e->prayers;
    const DateTime now = this->services().clock->now();
    e->ultimaOracao = now;
    ListScreen::setText(CountTxt, std::to_string(e->prayers));
    ListScreen::setText(LastTxt, now.format("dd/MM"));
    // Called before the reload, because a re-sort moves the entries to a new list and `e` would no
    // longer point at this one.
    prayed(*e);
    // The reload may re-sort the list under the open tab; `current` follows the entry to its new place.
    // Saved, nothing of the prayer is left to lose; not saved, it is held and the next save writes it.
    // The open detail tab stays usable (scrolled, read, edited) while the list behind it is rebuilt.
    this->reloadBehindDetail();
    if (this->saveList()) this->detailOpened();
    // Looked up again through `current` for the same reason; callers should use this pointer and
    // not one they held before.
    return this->entryAt(std::size_t(this->current));
}

template <class Root, auto ListField>
std::optional<std::string> PrayedListScreen<Root, ListField>::photoOf(std::size_t i) const {
    const Entry* e = this->entryAt(i);
    return e ? e->pathPhoto : std::nullopt;
}

template <class Root, auto ListField>
void PrayedListScreen<Root, ListField>::setPhotoOf(std::size_t i, const std::optional<std::string>& name) {
    if (Entry* e = this->entryAt(i)) e->pathPhoto = name;
}

// The member bodies are seen in this source file alone, so another root needs its own line here
// and an extern declaration in the header, or it won't link.
template class PrayedListScreen<Lista, &Lista::nomes>;
template class PrayedListScreen<ListaMetas, &ListaMetas::metas>;

}  // namespace quorane
