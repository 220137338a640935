// One copy of the app per data folder: a second process finds the folder held, opens nothing and changes
// nothing; the hold goes with the process that had it, however it ends.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "app_script.h"
#include "backends/common/data_folder_lock.h"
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

}  // namespace
}  // namespace quorane
