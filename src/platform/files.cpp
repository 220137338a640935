#include "platform/files.h"

#include <algorithm>
#include <cstring>

#include "platform/memory_read_stream.h"

namespace quorane::platform {
namespace {

// The bytes of a stream kept until the commit, which writes them whole.
class BufferedWriteStream final : public WriteStream {
public:
    BufferedWriteStream(Files& files, std::string path) : files_(files), path_(std::move(path)) {}
    Result<void> write(std::span<const std::uint8_t> bytes) override {
        if (closed_) return Error{"cannot write " + path_ + ": the file is already closed"};
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
        return {};
    }
    Result<void> commit() override {
        if (closed_) return Error{"cannot write " + path_ + ": the file is already closed"};
        closed_ = true;
        auto done = files_.writeAll(path_, bytes_);
        bytes_ = {};
        return done;
    }

private:
    Files& files_;
    std::string path_;
    Bytes bytes_;
    bool closed_ = false;
};

}  // namespace

FileInfo Files::info(const std::string& path) const {
    if (dirExists(path)) return {FileKind::Folder, 0};
    if (!exists(path)) return {};
    auto bytes = readAll(path);
    return {FileKind::File, bytes ? bytes->size() : 0};
}

std::optional<DateTime> Files::modifiedTime(const std::string&) const {
    return std::nullopt;
}

Result<std::unique_ptr<ReadStream>> Files::openRead(const std::string& path) const {
    auto bytes = readAll(path);
    if (!bytes) return Error{bytes.error()};
    return std::unique_ptr<ReadStream>(std::make_unique<MemoryReadStream>(std::move(*bytes)));
}

Result<std::unique_ptr<WriteStream>> Files::openWrite(const std::string& path) {
    if (dirExists(path)) return Error{path + " is not a regular file, and is left as it is"};
    return std::unique_ptr<WriteStream>(std::make_unique<BufferedWriteStream>(*this, path));
}

Result<std::vector<TreeEntry>> Files::listTree(const std::string& dir) const {
    return Error{"cannot list the folder " + dir + " on this device"};
}

Result<void> Files::removeTree(const std::string& path) {
    if (dirExists(path)) return Error{"cannot remove the folder " + path + " on this device"};
    return remove(path);
}

Result<std::string> Files::makeTempFolder(const std::string& prefix) {
    return Error{"this device has no temporary folder (for " + prefix + ")"};
}

std::string Files::fullPath(const std::string& path) const {
    const bool absolute = !path.empty() && path[0] == '/';
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!absolute)
                parts.push_back(part);
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out = absolute ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? "/" : "") + parts[i];
    return out.empty() ? "." : out;
}

Result<void> Files::swapFolder(const std::string& from, const std::string& to, const std::string& aside,
                               const std::function<void(SwapStep)>& afterStep) {
    if (!dirExists(from)) return Error{"cannot put " + from + " in place: it is not a folder"};
    // What an earlier swap left aside is gone before this one begins, so that `aside` always holds the
    // folder this swap moved there.
    if (auto cleared = removeTree(aside); !cleared) return cleared;
    const bool replacing = info(to).kind != FileKind::Missing;
    if (replacing) {
        if (auto moved = rename(to, aside); !moved) return Error{"cannot move " + to + " aside: " + moved.error()};
        if (afterStep) afterStep(SwapStep::MovedAside);
    }
    if (auto moved = rename(from, to); !moved) {
        if (replacing) (void)rename(aside, to);
        return Error{"cannot put " + from + " in place: " + moved.error()};
    }
    if (afterStep) afterStep(SwapStep::MovedIn);
    // A failure here only leaves the old folder aside; the next recovery removes it.
    (void)removeTree(aside);
    return {};
}

Result<SwapRecovery> Files::recoverFolderSwap(const std::string& from, const std::string& to,
                                              const std::string& aside) {
    SwapRecovery did = SwapRecovery::Nothing;
    if (info(aside).kind != FileKind::Missing) {
        if (info(to).kind == FileKind::Missing) {
            // Between the two moves: the old folder goes back, and the new one (still at `from`) after it.
            if (auto back = rename(aside, to); !back) return Error{"cannot put " + aside + " back: " + back.error()};
            did = SwapRecovery::PutBack;
        } else {
            if (auto removed = removeTree(aside); !removed) return Error{removed.error()};
            did = SwapRecovery::Completed;
        }
    }
    if (info(from).kind != FileKind::Missing) {
        if (auto removed = removeTree(from); !removed) return Error{removed.error()};
        if (did == SwapRecovery::Nothing) did = SwapRecovery::Abandoned;
    }
    return did;
}

}  // namespace quorane::platform
