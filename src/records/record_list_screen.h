#pragma once
// A list screen over a root record and its list field: reading and writing its record file, counting and
// reaching the entries. The members are defined once for each of the three roots the record screens keep
// (record_list_screen.cpp, record_list_screen_nomes.cpp, record_list_screen_metas.cpp); a screen's own source
// file compiles none of them.
#include <cstddef>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include "core/records/records.h"
#include "platform/tasks.h"
#include "records/list_screen.h"

namespace quorane {

template <class Root, auto ListField>
class RecordListScreen : public ListScreen {
protected:
    using List = std::remove_reference_t<decltype(*(std::declval<Root&>().*ListField))>;
    using Entry = typename List::value_type;

    explicit RecordListScreen(const ListScreenSetup& setup);

    // The root record. While the file is being read it is not touched: what asks for the list (below) has the
    // read finished first.
    Root root;

    // The list; a list saved once is never null again.
    List& entries();
    Entry* entryAt(std::size_t i);
    const Entry* entryAt(std::size_t i) const;
    Entry* currentEntry();

    // The entry the detail tab saves into: the edited one, or a new one at the end of the list (`edited` says
    // which). A picked photo is saved for it.
    Entry& savedEntry(bool& edited);
    // The detail tab's entry and its photo deleted; then the list tab, the save and the toast.
    void deleteCurrent(const std::string& toastTitle, const std::string& toastText);
    // A stable sort. The detail tab goes on with the same entry: `current` follows it to its new place.
    void stableOrder(const std::function<bool(const Entry&, const Entry&)>& less);

    std::size_t entryCount() const override;
    bool recordExists() const override;
    void readListLater() override;
    bool listRead() const override { return !readPending_; }
    Result<void> writeList() override;
    nlohmann::json rootJson() const override;

private:
    // The read started by readListLater, when it has not answered yet: read here and now instead, so that
    // nothing sees or saves the list before it is read.
    void settleRead() const;
    void take(std::optional<Root> read);

    platform::Task<Root> reading_;
    bool readPending_ = false;
};

extern template class RecordListScreen<ListaNotas, &ListaNotas::notas>;
extern template class RecordListScreen<Lista, &Lista::nomes>;
extern template class RecordListScreen<ListaMetas, &ListaMetas::metas>;

}  // namespace quorane
