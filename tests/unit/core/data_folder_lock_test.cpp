// One copy of the app per data folder: a second process finds the folder held, opens nothing and changes
// nothing; the hold goes with the process that had it, however it ends. A folder that cannot be locked at
// all still opens, but no restore runs on it and the start removes nothing a restore left.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "app_script.h"
#include "backends/common/data_folder_lock.h"
#include "backends/common/lib_archives.h"
#include "core/backup.h"
#include "core/data_in_use.h"

namespace quorane {
namespace {

using namespace quorane::testing;

// A child process that holds `dataDir` until it is killed; its pid once it holds it.
pid_t holdInChild(const std::string& dataDir) {
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        auto held = backend::DataFolderLock::hold(dataDir);
        const char answer = held && *held ? '1' : '0';
        [[maybe_unused]] auto n = ::write(ready[1], &answer, 1);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char answer = '0';
    const bool told = ::read(ready[0], &answer, 1) == 1;
    ::close(ready[0]);
    return told && answer == '1' ? child : -1;
}

TEST(DataFolderLock, ASecondCopyRefusesAndChangesNothingUntilTheFirstIsGone) {
    DataFolder data;
    Lista book;
    book.nomes = std::vector<Nomes>(1);
    (*book.nomes)[0].nome = "Ana";
    data.write("/Livro.dat", book);
    const auto before = std::filesystem::last_write_time(data.path() + "/Livro.dat");

    const pid_t first = holdInChild(data.path());
    ASSERT_GT(first, 0);
    EXPECT_FALSE(*backend::DataFolderLock::hold(data.path() + "/"));  // the same folder, however written
    // The app on the held folder: the message, no scene, the record as it was.
    AppRun second = runApp("start\n", data.path());
    EXPECT_NE(second.status, 0);
    EXPECT_NE(second.last().find(kDataInUse), std::string::npos) << second.last();
    EXPECT_EQ(std::filesystem::last_write_time(data.path() + "/Livro.dat"), before);

    // Killed, the first copy lets go: the next one opens.
    ::kill(first, SIGKILL);
    ::waitpid(first, nullptr, 0);
    AppRun next = runApp("start\nwait 3.6\nexpect scene /scene \"Home\"\n", data.path());
    EXPECT_EQ(next.status, 0) << next.last();
    EXPECT_TRUE(*backend::DataFolderLock::hold(data.path()));  // this process holds it now, and again
}

namespace fs = std::filesystem;

std::string noteTitle(const std::string& dataDir) {
    backend::PosixFiles files(dataDir);
    NrbfSerializer serializer;
    auto bytes = files.readAll(dataDir + "/Notas.dat");
    auto record = bytes ? decodeRecord(serializer, *bytes) : Result<AnyRecord>(Error{bytes.error()});
    const ListaNotas* notes = record ? std::get_if<ListaNotas>(&*record) : nullptr;
    return notes && notes->notas && !notes->notas->empty() ? (*notes->notas)[0].titulo.value_or("") : "<none>";
}

TEST(DataFolderLock, AFolderThatCannotBeLockedOpensButRestoresNothing) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& lock)> breakLock;
        bool needsPlainUser;  // rights that the superuser passes over
    };
    const std::vector<Case> cases = {
        {"a folder where the lock file goes", [](const fs::path& lock) { fs::create_directory(lock); }, false},
        {"a link where the lock file goes", [](const fs::path& lock) { fs::create_symlink("elsewhere", lock); }, false},
        {"a lock file this user cannot open",
         [](const fs::path& lock) {
             std::ofstream(lock) << "";
             fs::permissions(lock, fs::perms::none);
         },
         true},
        {"a folder beside the data that is read-only",
         [](const fs::path& lock) { fs::permissions(lock.parent_path(), fs::perms::owner_read | fs::perms::owner_exec); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsPlainUser && ::geteuid() == 0) continue;
        DataFolder data;
        const DateTime when = DateTime::local(2025, 3, 10, 8, 0, 0);
        data.write("/Notas.dat", ListaNotas{std::vector<Note>{{"Do backup", "Texto", 1, when}}});
        const std::string archive = fs::path(data.path()).parent_path().string() + "/backup.zip";
        {
            backend::PosixFiles files(data.path());
            backend::LibArchives archives;
            backup::Progress progress;
            ASSERT_TRUE(backup::create(files, archives, data.path(), {}, archive, "0.1", "2025-03-10T08:30:00", progress));
        }
        data.write("/Notas.dat", ListaNotas{std::vector<Note>{{"De depois", "Texto", 1, when}}});
        const fs::path lock = backend::DataFolderLock::lockPath(data.path());
        c.breakLock(lock);

        auto held = backend::DataFolderLock::hold(data.path());
        EXPECT_FALSE(held) << "an error, never \"held\" nor \"held elsewhere\"";
        // The app opens on its data; a restore is refused with a message and changes nothing.
        const AppRun run = runApp(R"(start
wait 4
expect scene /scene "Home"
call OpenBackupRestore
wait 0.5
pick )" + archive + R"(
tap btnConfirmBackup
settle
expect scene /scene "Home"
expect get ToastMsg /text "Restauração recusada: o app não conseguiu reservar a pasta de dados só para si; nada foi alterado."
)",
                                  data.path());
        EXPECT_EQ(run.status, 0) << run.last();
        EXPECT_EQ(noteTitle(data.path()), "De depois");
        EXPECT_FALSE(fs::exists(data.path() + backup::kStagingSuffix));
        fs::permissions(fs::path(data.path()).parent_path(), fs::perms::owner_all);
    }
}

// Without the lock, another copy may be restoring: the start puts the old data back where the data folder
// is missing (a rename that replaces nothing), and leaves the restore's unpacked folder alone.
TEST(DataFolderLock, WithoutTheLockTheStartRemovesNothingOfARestore) {
    DataFolder data;
    data.write("/Notas.dat", ListaNotas{std::vector<Note>{{"Antiga", "Texto", 1, DateTime::local(2025, 1, 1)}}});
    const std::string dir = data.path(), aside = dir + backup::kAsideSuffix, staging = dir + backup::kStagingSuffix;
    fs::rename(dir, aside);  // stopped between its two moves
    fs::create_directory(staging);
    std::ofstream(staging + "/Notas.dat") << "being unpacked";
    backend::PosixFiles files(fs::path(dir).parent_path().string());

    const std::string did = backup::recoverInterruptedRestore(files, dir, false);
    EXPECT_NE(did.find("back in place"), std::string::npos) << did;
    EXPECT_NE(did.find(staging), std::string::npos) << did;
    EXPECT_EQ(noteTitle(dir), "Antiga");
    EXPECT_TRUE(fs::exists(staging + "/Notas.dat"));

    // Once held, the same start finishes the work.
    EXPECT_NE(backup::recoverInterruptedRestore(files, dir, true), "");
    EXPECT_FALSE(fs::exists(staging));
    EXPECT_EQ(noteTitle(dir), "Antiga");
}

}  // namespace
}  // namespace quorane
