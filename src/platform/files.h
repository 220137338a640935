#pragma once
// Files and folders. App code forms paths as the app data folder followed by a name ("/Oracao.dat").
//
// Every write of app code goes through this interface: whole files (`writeAll`) and streams (`openWrite`)
// are replaced atomically, temporary folders and the swap of a whole folder are made here, so that what
// the app promises about the user's data is kept in one place, by the backend.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/datetime.h"
#include "platform/read_stream.h"
#include "platform/result.h"
#include "platform/write_stream.h"

namespace quorane::platform {

using Bytes = std::vector<std::uint8_t>;

// What a path names. A symbolic link is a `Link`, whatever it points to.
enum class FileKind { Missing, File, Folder, Link, Other };

struct FileInfo {
    FileKind kind = FileKind::Missing;
    std::uint64_t size = 0;  // of a file
};

// One thing found under a folder: its path relative to the folder ("Fotos/Livro/a.jpg"), what it is and,
// for a file, its size and when it last changed (seconds since 1970-01-01 UTC; 0 when not known).
struct TreeEntry {
    std::string name;
    FileKind kind = FileKind::Missing;
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;
};

// The steps of a folder swap, for a caller that reports them (or a test that stops the swap at one).
enum class SwapStep { MovedAside, MovedIn };

// What the recovery of a folder swap found and did.
enum class SwapRecovery {
    Nothing,    // no swap had been cut short
    PutBack,    // stopped between its two moves: the old folder is back in place
    Completed,  // stopped after the new folder was in: the old one, set aside, is removed
    Abandoned,  // stopped before it changed anything: the folder it was to bring in is removed
};

class Files {
public:
    virtual ~Files() = default;

    // The app's private persistent data folder, without a trailing slash.
    virtual std::string dataPath() const = 0;

    virtual bool exists(const std::string& path) const = 0;       // a regular file
    virtual bool dirExists(const std::string& path) const = 0;    // a folder
    virtual Result<void> createDir(const std::string& path) = 0;  // with missing parents
    virtual Result<Bytes> readAll(const std::string& path) const = 0;
    // Replaces the file as a whole: after a crash at any moment the file holds either the old or the
    // new bytes, never a mix or a truncated copy.
    virtual Result<void> writeAll(const std::string& path, std::span<const std::uint8_t> bytes) = 0;
    virtual Result<void> remove(const std::string& path) = 0;
    virtual Result<void> rename(const std::string& from, const std::string& to) = 0;
    // Full paths of the regular files directly inside `dir`, sorted by name.
    virtual std::vector<std::string> listFiles(const std::string& dir) const = 0;

    // What is at `path`, a link not followed. This default knows files and folders only.
    virtual FileInfo info(const std::string& path) const;
    // The local time the file last changed, when the backend knows it.
    virtual std::optional<DateTime> modifiedTime(const std::string& path) const;
    // Opens a file for reading. This default reads it whole first.
    virtual Result<std::unique_ptr<ReadStream>> openRead(const std::string& path) const;
    // Opens a file for writing whole, with writeAll's promise, kept until `commit()` (see write_stream.h).
    // This default keeps the bytes in memory and hands them to writeAll on commit.
    virtual Result<std::unique_ptr<WriteStream>> openWrite(const std::string& path);
    // Everything under `dir`, folders before what they hold, sorted by name; links are listed, not followed.
    virtual Result<std::vector<TreeEntry>> listTree(const std::string& dir) const;
    // Removes a file, or a folder with everything in it; success when nothing was there. A link is removed,
    // never what it points to.
    virtual Result<void> removeTree(const std::string& path);
    // Makes a new, empty folder in the system's temporary folder, its name starting with `prefix`, and
    // gives its full path. The caller removes it (platform::TempFolder does).
    virtual Result<std::string> makeTempFolder(const std::string& prefix);
    // How many bytes can still be written on the disk that holds `path` (an existing file or folder), when the
    // backend knows; nothing when it does not.
    virtual std::optional<std::uint64_t> freeSpace(const std::string& path) const {
        (void)path;
        return std::nullopt;
    }
    // `path` as a full path without "." or ".." components or doubled slashes (relative to the working
    // folder where it does not start with "/"). Nothing is looked up on the disk.
    virtual std::string fullPath(const std::string& path) const;
    // The same with every symbolic link along the part of the path that exists followed, so that two paths to
    // one place compare equal. This default knows no links: it is fullPath.
    virtual std::string resolvedPath(const std::string& path) const { return fullPath(path); }

    // Replaces the folder `to` with the folder `from` (beside it, on the same disk): `to` is moved to
    // `aside`, `from` moved to `to`, and `aside` removed. Should the swap be cut short, `recoverFolderSwap`
    // (before anything reads `to` again) puts things right, so that `to` holds the old folder or the new
    // one whole, never a mix. `afterStep` sees each step done.
    virtual Result<void> swapFolder(const std::string& from, const std::string& to, const std::string& aside,
                                    const std::function<void(SwapStep)>& afterStep = {});
    // Completes or undoes a swap of `from` into `to` that was cut short (see above). An error when the
    // old folder cannot be put back.
    virtual Result<SwapRecovery> recoverFolderSwap(const std::string& from, const std::string& to,
                                                   const std::string& aside);

    // Whether the folder `path` must stay where it is, so that a swap can only change what it holds: a link
    // (moving it would leave what it leads to behind), or where a file system is mounted (it cannot move).
    // This default knows links only.
    virtual bool staysInPlace(const std::string& path) const { return info(path).kind == FileKind::Link; }
    // Replaces what the folder `to` holds with what the folder `from` (inside `to`) holds, `to` itself
    // staying: everything else in `to` is moved into the folder `aside` (inside `to` too), a mark in it
    // then says that the new contents are coming, they are moved in, and `aside` is removed. Should it be cut
    // short, `recoverFolderContentsSwap` puts the old contents back (before the mark) or finishes moving the
    // new ones in (after it), so that `to` holds the old contents or the new ones whole, never a mix.
    virtual Result<void> swapFolderContents(const std::string& from, const std::string& to, const std::string& aside,
                                            const std::function<void(SwapStep)>& afterStep = {});
    virtual Result<SwapRecovery> recoverFolderContentsSwap(const std::string& from, const std::string& to,
                                                           const std::string& aside);

    // Calls `done` once every change completed so far (a file written, a stream committed, a rename, a
    // removal) is stored for good, with an error when storing it failed; on the main thread. This default,
    // for a backend whose changes are already on the disk when they return, calls it at once.
    virtual void whenStored(std::function<void(Result<void>)> done) {
        if (done) done(Result<void>{});
    }

    // Holds the app data folder for this copy of the app until it ends (a copy killed lets go too), so that
    // a second copy, or a command that replaces the data, finds it in use and leaves it alone. True when it is
    // held (already, too); false when another copy holds it; an error when the folder cannot be held at all
    // (the caller decides whether to go on). This default, for files no other copy can reach, holds it.
    virtual Result<bool> holdDataFolder() { return true; }

    // Whether a file name may be any bytes, as on a POSIX disk (true), or only UTF-8 text, as in a store whose
    // names are text (a browser's database): what cannot be named here is refused, never renamed.
    virtual bool keepsNameBytes() const { return true; }

    // The last component of a path ("a/b/c.mp3" -> "c.mp3").
    static std::string fileName(const std::string& path) {
        const auto slash = path.find_last_of('/');
        return slash == std::string::npos ? path : path.substr(slash + 1);
    }
    static std::string fileNameWithoutExtension(const std::string& path) {
        std::string name = fileName(path);
        const auto dot = name.find_last_of('.');
        return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    }
    // The folder part of a path ("a/b/c.mp3" -> "a/b"; "c.mp3" -> ""; "/c.mp3" -> "/").
    static std::string parentPath(const std::string& path) {
        const auto slash = path.find_last_of('/');
        if (slash == std::string::npos) return "";
        return slash == 0 ? "/" : path.substr(0, slash);
    }
};

}  // namespace quorane::platform
