#pragma once
// The list screens whose entries the user prays for (the names book, the goals): a detail tab with the last
// prayer, the count of prayers, a prayer button that records one prayer per opening, a delete button, and the
// entry's photo. The members are defined once, in prayed_list_screen.cpp, for the two roots.
#include <cstddef>
#include <optional>
#include <string>

#include "platform/datetime.h"
#include "records/record_list_screen.h"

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

    void describe(Reflect& r) override;

    // The last prayer as the detail tab shows it: "-" before 2022 (never prayed for), else "dd/MM".
    static std::string lastPrayer(DateTime last);

protected:
    explicit PrayedListScreen(const ListScreenSetup& setup);

    // The detail tab for a new entry: "-" for both figures, no prayer or delete button, the default picture.
    // The screen empties its own fields, then calls detailOpened().
    void openNewEntry();
    // The detail tab (the second of `Abas`) scrolled back to its top.
    void scrollDetailToTop();
    // The detail tab for entry i: its figures and photo, both buttons. The screen fills its own fields, then
    // calls detailOpened(). Null when there is no such entry.
    const Entry* openEntry(std::size_t i);
    // One prayer for the detail tab's entry, once per opening: the count and the date, shown in the tab, then
    // saved. Returns the entry, or nullptr when nothing was recorded.
    Entry* pray();
    // What else shows a prayer just recorded, before the save.
    virtual void prayed(const Entry&) {}

    std::optional<std::string> photoOf(std::size_t i) const override;
    void setPhotoOf(std::size_t i, const std::optional<std::string>& name) override;
};

extern template class PrayedListScreen<Lista, &Lista::nomes>;
extern template class PrayedListScreen<ListaMetas, &ListaMetas::metas>;

}  // namespace quorane
