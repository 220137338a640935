#pragma once
// The list screens whose entries the user prays for (the names book, the goals): a detail tab with the last
// prayer, the count of prayers, a prayer button that records one prayer per opening, a delete button, and the
// entry's photo.
#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "records/list_screen.h"

namespace quorane {

template <class Root, auto ListField>
class PrayedListScreen : public RecordListScreen<Root, ListField> {
public:
    using Base = RecordListScreen<Root, ListField>;
    using typename Base::Entry;

    Element* btnOrar = nullptr;
    Element* btnDeletar = nullptr;
    Element* LastTxt = nullptr;
    Element* CountTxt = nullptr;

    void describe(Reflect& r) override {
        ListScreen::describe(r);
        r.field("btnOrar", btnOrar);
        r.field("btnDeletar", btnDeletar);
        r.field("LastTxt", LastTxt);
        r.field("CountTxt", CountTxt);
    }

    // The last prayer as the detail tab shows it: "-" before 2022 (never prayed for), else "dd/MM".
    static std::string lastPrayer(DateTime last) { return last.civil().year < 2022 ? "-" : last.format("dd/MM"); }

protected:
    explicit PrayedListScreen(const ListScreenSetup& setup) : Base(setup) {}

    // The detail tab for a new entry: "-" for both figures, no prayer or delete button, the default picture.
    // The screen empties its own fields, then calls detailOpened().
    void openNewEntry() {
        this->SetAba(1);
        ListScreen::setText(LastTxt, "-");
        ListScreen::setText(CountTxt, "-");
        if (btnOrar) btnOrar->setActive(false);
        if (btnDeletar) btnDeletar->setActive(false);
        this->showDefaultPhoto(this->Foto);
        this->dropPendingPick();
        this->AddPhoto = false;
        this->Atualizar = false;
    }

    // The detail tab for entry i: its figures and photo, both buttons. The screen fills its own fields, then
    // calls detailOpened(). Null when there is no such entry.
    const Entry* openEntry(std::size_t i) {
        const Entry* e = this->entryAt(i);
        if (!e) return nullptr;
        this->current = int(i);
        this->SetAba(1);
        ListScreen::setText(LastTxt, lastPrayer(e->ultimaOracao));
        ListScreen::setText(CountTxt, std::to_string(e->prayers));
        this->showPhoto(this->Foto, e->pathPhoto, ListScreen::kDetailPhotoSide);
        this->allowPrayer(btnOrar);
        if (btnDeletar) btnDeletar->setActive(true);
        this->dropPendingPick();
        this->AddPhoto = false;
        this->Atualizar = true;
        return e;
    }

    // One prayer for the detail tab's entry, once per opening: the count and the date, shown in the tab, then
    // saved. Returns the entry, or nullptr when nothing was recorded.
    Entry* pray() {
        Entry* e = this->Atualizar ? this->currentEntry() : nullptr;
        if (!e || !this->firstPrayer(btnOrar)) return nullptr;
        if (e->prayers < INT32_MAX) ++e->prayers;
        const DateTime now = this->services().clock->now();
        e->ultimaOracao = now;
        ListScreen::setText(CountTxt, std::to_string(e->prayers));
        ListScreen::setText(LastTxt, now.format("dd/MM"));
        prayed(*e);
        // The reload may re-sort the list under the open tab; `current` follows the entry to its new place.
        this->Save();
        this->detailOpened();  // the prayer is saved: nothing of it is left to lose
        return this->entryAt(std::size_t(this->current));
    }
    // What else shows a prayer just recorded, before the save.
    virtual void prayed(const Entry&) {}

    OptString photoOf(std::size_t i) const override {
        const Entry* e = this->entryAt(i);
        return e ? e->pathPhoto : std::nullopt;
    }
    void setPhotoOf(std::size_t i, const std::string& name) override {
        if (Entry* e = this->entryAt(i)) e->pathPhoto = name;
    }
};

}  // namespace quorane
