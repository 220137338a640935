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

namespace quorane::platform {
namespace {

// In the folder a contents swap moves the old contents into: it says that they are all there, and the new
// contents are coming in. Once it is written the swap only goes forward.
constexpr const char* kForwardMark = ".swap-forward";
// What a finished contents swap's old contents are renamed to, in one step, before they are removed.
constexpr const char* kGoneSuffix = "-gone";

// The names directly inside `dir`, leaving out `skip`.
Result<std::vector<std::string>> childrenOf(const Files& files, const std::string& dir,
                                            const std::vector<std::string>& skip) {
    auto tree = files.listTree(dir);
    if (!tree) return Error{tree.error()};
    std::vector<std::string> out;
    for (const TreeEntry& e : *tree) {
        if (e.name.find('/') != std::string::npos) continue;
        if (std::find(skip.begin(), skip.end(), e.name) != skip.end()) continue;
        out.push_back(e.name);
    }
    return out;
}

// Moves everything directly inside `from` into `to`, leaving out `skip`.
Result<void> moveChildren(Files& files, const std::string& from, const std::string& to,
                          const std::vector<std::string>& skip) {
    auto names = childrenOf(files, from, skip);
    if (!names) return Error{names.error()};
    for (const std::string& name : *names)
        if (auto moved = files.rename(from + "/" + name, to + "/" + name); !moved) return moved;
    return {};
}

}  // namespace

Result<void> Files::swapFolderContents(const std::string& from, const std::string& to, const std::string& aside,
                                       const std::function<void(SwapStep)>& afterStep) {
    if (!dirExists(from)) return Error{"cannot put " + from + " in place: it is not a folder"};
    const std::vector<std::string> own = {fileName(from), fileName(aside), fileName(aside) + kGoneSuffix};
    if (auto cleared = removeTree(aside); !cleared) return cleared;
    if (auto made = createDir(aside); !made) return made;
    // The old contents aside; should that fail, what moved goes back.
    if (auto moved = moveChildren(*this, to, aside, own); !moved) {
        (void)moveChildren(*this, aside, to, {});
        (void)removeTree(aside);
        return Error{"cannot move the contents of " + to + " aside: " + moved.error()};
    }
    if (afterStep) afterStep(SwapStep::MovedAside);
    const std::string mark = aside + "/" + kForwardMark;
    if (auto marked = writeAll(mark, {}); !marked) {
        (void)moveChildren(*this, aside, to, {});
        (void)removeTree(aside);
        return Error{"cannot swap the contents of " + to + ": " + marked.error()};
    }
    // From here on the swap goes forward: the recovery finishes it.
    if (auto moved = moveChildren(*this, from, to, {}); !moved) {
        if (auto finished = recoverFolderContentsSwap(from, to, aside); !finished)
            return Error{"the new contents of " + to + " are only partly in place (the next start finishes it): " +
                         finished.error()};
        return {};
    }
    if (afterStep) afterStep(SwapStep::MovedIn);
    // A failure here only leaves the old contents aside; the next recovery removes them.
    (void)recoverFolderContentsSwap(from, to, aside);
    return {};
}

Result<SwapRecovery> Files::recoverFolderContentsSwap(const std::string& from, const std::string& to,
                                                      const std::string& aside) {
    SwapRecovery did = SwapRecovery::Nothing;
    const std::string gone = aside + kGoneSuffix;
    if (info(aside).kind == FileKind::Folder) {
        if (exists(aside + "/" + kForwardMark)) {
            // Every old entry was aside: the new ones that have not come in yet follow.
            if (info(from).kind == FileKind::Folder)
                if (auto moved = moveChildren(*this, from, to, {}); !moved)
                    return Error{"cannot finish putting " + from + " in place: " + moved.error()};
            if (auto removed = removeTree(from); !removed) return Error{removed.error()};
            if (auto renamed = rename(aside, gone); !renamed) return Error{renamed.error()};
            did = SwapRecovery::Completed;
        } else {
            // Stopped while the old entries went aside, before anything new came in: they go back.
            if (auto moved = moveChildren(*this, aside, to, {}); !moved)
                return Error{"cannot put " + aside + " back: " + moved.error()};
            if (auto removed = removeTree(aside); !removed) return Error{removed.error()};
            did = SwapRecovery::PutBack;
        }
    }
    if (info(gone).kind != FileKind::Missing) {
        if (auto removed = removeTree(gone); !removed) return Error{removed.error()};
        if (did == SwapRecovery::Nothing) did = SwapRecovery::Completed;
    }
    if (info(from).kind != FileKind::Missing) {
        if (auto removed = removeTree(from); !removed) return Error{removed.error()};
        if (did == SwapRecovery::Nothing) did = SwapRecovery::Abandoned;
    }
    return did;
}

}  // namespace quorane::platform
