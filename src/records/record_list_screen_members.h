/*
 * Keeps a root record in memory and gives the list screen access to its entries by index. A read
 * can run as a task; the accessors call settleRead() first, which reads the file at once if that
 * task has not answered. Both ways end in take(), which swaps the root in and has the screen order
 * it. Changes are made to the list in memory and reach the file through writeList().
 */
#pragma once
// The members of RecordListScreen, for the units that make it for one root record each.
#include "records/record_list_screen.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/records/record_file.h"

namespace quorane {

template <class Root, auto ListField>
RecordListScreen<Root, ListField>::RecordListScreen(const ListScreenSetup& setup) : ListScreen(setup) {}

template <class Root, auto ListField>
auto RecordListScreen<Root, ListField>::entries() -> List& {
    settleRead();
    auto& list = root.*ListField;
    if (!list) list.emplace();
    return *list;
}

template <class Root, auto ListField>
auto RecordListScreen<Root, ListField>::entryAt(std::size_t i) -> Entry* {
    settleRead();
    auto& list = root.*ListField;
    return list && i < list->size() ? &(*list)[i] : nullptr;
}

template <class Root, auto ListField>
auto RecordListScreen<Root, ListField>::entryAt(std::size_t i) const -> const Entry* {
    settleRead();
    const auto& list = root.*ListField;
    return list && i < list->size() ? &(*list)[i] : nullptr;
}

template <class Root, auto ListField>
auto RecordListScreen<Root, ListField>::currentEntry() -> Entry* {
    return current >= 0 ? entryAt(std::size_t(current)) : nullptr;
}

// A new entry may make the vector grow and move, so entry pointers taken earlier must not be used
// after this call. The photo goes by index: a new entry added to a list of three gets index 3.
template <class Root, auto ListField>
auto RecordListScreen<Root, ListField>::savedEntry(bool& edited) -> Entry& {
    Entry* e = Atualizar ? currentEntry() : nullptr;
    edited = e != nullptr;
    if (!e) e = &entries().emplace_back();
    savePickedPhoto(std::size_t(e - entries().data()));
    return *e;
}

template <class Root, auto ListField>
void RecordListScreen<Root, ListField>::deleteCurrent(const std::string& toastTitle, const std::string& toastText) {
    if (!currentEntry()) return;
    // The entry and its photo go only once the list without it is saved; else it stays, the detail tab open.
    const std::optional<std::string> photo = photoOf(std::size_t(current));
    Entry kept = std::move(*currentEntry());
    entries().erase(entries().begin() + current);
    if (!saveList()) {
        entries().insert(entries().begin() + current, std::move(kept));
        return;
    }
    removePhoto(photo);
    Atualizar = false;
    SetAba(0);
    toastWhenStored(toastTitle, toastText);
}

// Indexes are sorted in place of the entries, so that the open entry can be traced. With B, A, C
// sorted by name and `current` 0, the order becomes 1, 0, 2; old index 0 is found at place 1, and
// `current` becomes 1.
template <class Root, auto ListField>
void RecordListScreen<Root, ListField>::stableOrder(const std::function<bool(const Entry&, const Entry&)>& less) {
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

template <class Root, auto ListField>
std::size_t RecordListScreen<Root, ListField>::entryCount() const {
    settleRead();
    const auto& list = root.*ListField;
    return list ? list->size() : 0;
}

template <class Root, auto ListField>
bool RecordListScreen<Root, ListField>::recordExists() const {
    return RecordFile<Root>(services()).exists();
}

template <class Root, auto ListField>
void RecordListScreen<Root, ListField>::readListLater() {
    settleRead();  // a read still waiting is overtaken by this one
    platform::Services& s = services();
    if (!s.tasks) {
        take(RecordFile<Root>(s).load());
        return;
    }
    // Set before the start, so that an answer finds it true however soon it comes.
    readPending_ = true;
    // The work gets the file service and the path by value and touches nothing of the screen; the
    // root is replaced in the second function.
    reading_.start(
        *s.tasks,
        [files = s.files, path = RecordFile<Root>(s).path()](platform::TaskProgress&) {
            return RecordFile<Root>::decodeFile(*files, path);
        },
        [this](Result<Root> read) {
            // settleRead() has already read the file in this one's place, and a late answer must
            // not overwrite changes made since.
            if (!readPending_) return;
            readPending_ = false;
            take(RecordFile<Root>(services()).loaded(std::move(read)));
        });
}

template <class Root, auto ListField>
void RecordListScreen<Root, ListField>::settleRead() const {
    if (!readPending_) return;
    auto* self = const_cast<RecordListScreen*>(this);  // the list is read once, whoever asks first
    // Cleared before take(), whose orderList() may reach the entries and come back here; with the
    // flag still set it would read again without end.
    self->readPending_ = false;
    self->reading_.abandon();
    self->take(RecordFile<Root>(self->services()).load());
}

template <class Root, auto ListField>
void RecordListScreen<Root, ListField>::take(std::optional<Root> read) {
    if (!read) return;  // the list held stays
    // The new root is in place before orderList(), which sorts what `root` holds. The old one is
    // kept aside so that its release can be handed on below.
    Root before = std::exchange(root, std::move(*read));
    orderList();
    // A long list that goes is freed away from the frame.
    constexpr std::size_t kFreedAway = 1000;
    platform::Tasks* tasks = services().tasks;
    // A list of 1000 entries is still freed here; from 1001 on, the task takes ownership and its
    // reset() does the freeing.
    if (const auto& gone = before.*ListField; tasks && gone && gone->size() > kFreedAway)
        tasks->run([held = std::make_shared<Root>(std::move(before))]() mutable { held.reset(); }, [] {});
}

template <class Root, auto ListField>
Result<void> RecordListScreen<Root, ListField>::writeList() {
    // Called for its effects: a pending read is finished before the file is overwritten, and a
    // null list becomes an empty one.
    entries();
    return RecordFile<Root>(services()).save(root);
}

// Unlike writeList(), this leaves a null list null, so looking at the state does not change it.
template <class Root, auto ListField>
nlohmann::json RecordListScreen<Root, ListField>::rootJson() const {
    settleRead();
    return recordJson(AnyRecord{root});
}

}  // namespace quorane
