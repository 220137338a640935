#include "backends/web/idb_files.h"

#include <emscripten.h>

namespace quorane::backend {
namespace {

// One flush at a time; a change during one asks for another when it ends.
EM_JS(void, quoraneFlushFiles, (), {
    const q = Module.quorane;
    if (q.flushing) { q.flushAgain = true; return; }
    q.flushing = true;
    const run = () => FS.syncfs(false, (err) => {
        if (err) console.error('quorane: the files could not be written to the browser database', err);
        if (q.flushAgain) { q.flushAgain = false; run(); return; }
        q.flushing = false;
        q.flushedAt = Date.now();
    });
    run();
});

// A write stream whose commit also flushes the folder.
class FlushedWriteStream final : public platform::WriteStream {
public:
    explicit FlushedWriteStream(std::unique_ptr<platform::WriteStream> inner) : inner_(std::move(inner)) {}
    Result<void> write(std::span<const std::uint8_t> bytes) override { return inner_->write(bytes); }
    Result<void> commit() override {
        auto done = inner_->commit();
        if (done) IdbFiles::flush();
        return done;
    }

private:
    std::unique_ptr<platform::WriteStream> inner_;
};

template <typename T>
T flushed(T result) {
    if (result) IdbFiles::flush();
    return result;
}

}  // namespace

void IdbFiles::flush() { quoraneFlushFiles(); }

Result<void> IdbFiles::createDir(const std::string& path) { return flushed(PosixFiles::createDir(path)); }

Result<void> IdbFiles::writeAll(const std::string& path, std::span<const std::uint8_t> bytes) {
    return flushed(PosixFiles::writeAll(path, bytes));
}

Result<void> IdbFiles::remove(const std::string& path) { return flushed(PosixFiles::remove(path)); }

Result<void> IdbFiles::rename(const std::string& from, const std::string& to) {
    return flushed(PosixFiles::rename(from, to));
}

Result<std::unique_ptr<platform::WriteStream>> IdbFiles::openWrite(const std::string& path) {
    auto opened = PosixFiles::openWrite(path);
    if (!opened) return opened;
    return std::unique_ptr<platform::WriteStream>(std::make_unique<FlushedWriteStream>(std::move(*opened)));
}

Result<void> IdbFiles::removeTree(const std::string& path) { return flushed(PosixFiles::removeTree(path)); }

}  // namespace quorane::backend
