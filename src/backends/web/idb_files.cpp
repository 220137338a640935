/*
 * Carries out file operations in memory through the POSIX layer and, when one succeeds in a kept
 * folder, starts a flush to the browser's database. The operation returns before the database has
 * stored anything, so a caller who needs to know leaves a callback with whenStored(). pump() then
 * ties the callback to the page's change count and polls until that count is stored or has failed.
 * Write streams join the same path at their commit.
 */
#include "backends/web/idb_files.h"

#include <emscripten.h>
#include <emscripten/heap.h>
#include <malloc.h>

#include <algorithm>
#include <cstdlib>

namespace quorane::backend {
namespace {

EM_JS(void, quoraneFlushFiles, (), { Module.quorane.flush(); });
EM_JS(double, quoraneFlushChanges, (), { return Module.quorane.changes; });
// As pump() reads the answer, 0 keeps the caller waiting, 2 is a failure and other values count as
// stored.
EM_JS(int, quoraneStoredState, (double changes), { return Module.quorane.storedState(changes); });
EM_JS(char*, quoraneFlushFailure, (), { return allocateUTF8(Module.quorane.failure || 'unknown error'); });
EM_JS(double, quoraneStorageRoom, (), { return Module.quorane.storageRoom; });
// 1 while this page holds the data, 0 while another page does, -1 where nothing can lock it.
EM_JS(int, quoraneDataHold, (), {
    const q = Module.quorane;
    return q.lock.state === 'none' ? -1 : q.mayWrite() ? 1 : 0;
});
EM_JS(char*, quoraneDataHoldWhy, (), { return allocateUTF8(Module.quorane.lock.why || 'unknown'); });

}  // namespace

// A write stream whose commit also flushes the folder.
class FlushedWriteStream final : public platform::WriteStream {
public:
    // The stream keeps a reference to the file layer, which therefore has to outlive it.
    FlushedWriteStream(IdbFiles& files, std::string path, std::unique_ptr<platform::WriteStream> inner)
        : files_(files), path_(std::move(path)), inner_(std::move(inner)) {}
    Result<void> write(std::span<const std::uint8_t> bytes) override { return inner_->write(bytes); }
    Result<void> commit() override {
        // The inner commit runs while the arguments are evaluated, so the flush inside flushedIf
        // starts once the file is in place. Bytes written before the commit start no flush.
        auto done = files_.flushedIf(files_.inData(path_), inner_->commit());
        if (done) files_.wrote(path_);
        return done;
    }

private:
    IdbFiles& files_;
    std::string path_;
    std::unique_ptr<platform::WriteStream> inner_;
};

void IdbFiles::flush() { quoraneFlushFiles(); }

bool IdbFiles::inData(const std::string& path) const {
    const std::string full = fullPath(path);
    // The slash added to the folder keeps siblings out: for /data, the path /data/a.txt lies
    // inside and /database does not. The folder itself counts as inside.
    const auto under = [&](const std::string& folder) {
        const std::string dir = fullPath(folder);
        return full == dir || full.compare(0, dir.size() + 1, dir + "/") == 0;
    };
    if (under(dataPath())) return true;
    for (const std::string& folder : kept_)
        if (under(folder)) return true;
    return false;
}

// Hands the result back unchanged. A success speaks for the file in memory, not for the database,
// and a failed operation starts no flush.
template <typename T>
T IdbFiles::flushedIf(bool data, T result) {
    if (result && data) flush();
    return result;
}

// Told of files outside the kept folders too: inData decides about the flush, not about this call.
void IdbFiles::wrote(const std::string& path) {
    if (written_) written_(fullPath(path));
}

Result<void> IdbFiles::createDir(const std::string& path) {
    return flushedIf(inData(path), PosixFiles::createDir(path));
}

Result<void> IdbFiles::writeAll(const std::string& path, std::span<const std::uint8_t> bytes) {
    auto done = flushedIf(inData(path), PosixFiles::writeAll(path, bytes));
    if (done) wrote(path);
    return done;
}

Result<void> IdbFiles::remove(const std::string& path) { return flushedIf(inData(path), PosixFiles::remove(path)); }

Result<void> IdbFiles::rename(const std::string& from, const std::string& to) {
    // Either end is enough: a file moved out of a kept folder has to disappear from the database,
    // and one moved in has to appear there.
    return flushedIf(inData(from) || inData(to), PosixFiles::rename(from, to));
}

Result<std::unique_ptr<platform::WriteStream>> IdbFiles::openWrite(const std::string& path) {
    auto opened = PosixFiles::openWrite(path);
    if (!opened) return opened;
    return std::unique_ptr<platform::WriteStream>(std::make_unique<FlushedWriteStream>(*this, path, std::move(*opened)));
}

Result<void> IdbFiles::removeTree(const std::string& path) {
    return flushedIf(inData(path), PosixFiles::removeTree(path));
}

std::optional<std::uint64_t> IdbFiles::freeSpace(const std::string& path) const {
    const std::uint64_t most = emscripten_get_heap_max(), now = emscripten_get_heap_size();
    const struct mallinfo used = mallinfo();
    // Room is what the heap may still grow by plus the free bytes the allocator already holds.
    // With a maximum of 2048 MiB, a heap of 256 MiB and 20 MiB free inside it, that is 1812 MiB; a
    // browser figure of 500 MiB then brings a kept folder down to 500. A negative browser figure
    // is left out.
    std::uint64_t room = (most > now ? most - now : 0) + std::uint64_t(used.fordblks);
    if (const auto disk = PosixFiles::freeSpace(path)) room = std::min(room, *disk);
    // What the database kept: no more than the browser lets the site keep.
    if (const double kept = quoraneStorageRoom(); kept >= 0 && inData(path)) room = std::min(room, std::uint64_t(kept));
    return room;
}

Result<bool> IdbFiles::holdDataFolder() {
    const int held = quoraneDataHold();
    if (held >= 0) return held == 1;
    char* why = quoraneDataHoldWhy();
    Error error{std::string("the browser offers the page no lock for its data: ") + why};
    free(why);
    return error;
}

void IdbFiles::whenStored(std::function<void(Result<void>)> done) {
    // The changes it waits for are counted in the next pump, after the tasks': a write already on its way in
    // a task (a photo saved with an entry) is done by then, and covered too.
    if (done) waiting_.push_back({-1, std::move(done)});
}

void IdbFiles::pump() {
    if (waiting_.empty()) return;
    std::vector<std::pair<std::function<void(Result<void>)>, Result<void>>> answers;
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        // Counted once per waiter, so later changes don't push its answer back: one that got 7
        // still waits for 7 when the count has reached 9.
        if (it->changes < 0) it->changes = quoraneFlushChanges();
        const int state = quoraneStoredState(it->changes);
        if (state == 0) {
            ++it;
            continue;
        }
        Result<void> answer;
        if (state == 2) {
            char* why = quoraneFlushFailure();
            answer = Error{std::string("the browser did not store the files: ") + why};
            free(why);
        }
        // The callback is moved out before its waiter is erased; erase returns the next waiter, so
        // this branch doesn't advance the iterator itself.
        answers.emplace_back(std::move(it->done), std::move(answer));
        it = waiting_.erase(it);
    }
    // An answer may ask again: the list is settled before any of them runs.
    for (auto& [done, answer] : answers) done(answer);
}

}  // namespace quorane::backend
