// The device sound library against what an import cut short left and a file too large for a sound: neither
// is listed, and the large one is never copied.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../core/app_script.h"

namespace quorane {
namespace {

namespace fs = std::filesystem;

TEST(DeviceSounds, LeftoversAreNotListedAndOversizedFilesAreNotCopied) {
    testing::DataFolder data;
    const fs::path library = fs::path(data.path()) / "Sons/Explorer";
    fs::create_directories(library);
    // A copy of an earlier version cut short, one of this version, and a sound the user named with a dot.
    for (const char* name : {".imp-Ab12Cd", ".tmp-Ef34Gh", "..hino.mp3"}) std::ofstream(library / name) << "partial";
    const fs::path big = fs::path(data.path()).parent_path() / "longo.mp3";
    std::ofstream(big) << "ID3";
    fs::resize_file(big, 300u * 1024u * 1024u);  // sparse: no disk taken
    const auto run = testing::runApp(R"(start
wait 3.5
call CarregaCena "Santuario"
wait 3.25
call Aba 1
expect get parentMusicsExplorer /children 1
expect get parentMusicsExplorer/0/1 /text "..hino"
pick )" + big.string() + R"(
call AbrirBrowser
wait 1
settle
expect get toastAnim/0 /text "Cancelado"
expect get toastAnim/1 /text "Falha ao importar arquivo"
expect files /Sons/Explorer /files ["..hino.mp3"]
)",
                                     data.path());
    EXPECT_EQ(run.status, 0) << run.last();
    EXPECT_FALSE(fs::exists(library / "longo.mp3"));
}

}  // namespace
}  // namespace quorane
