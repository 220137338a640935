// Backup and restore from Home: the backup saved where the user chose, a reset, and the restore that brings
// every record and setting back and reloads the hub; an archive of another app changes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app_script.h"

namespace quorane {
namespace {

namespace fs = std::filesystem;

// The reset between backup and restore gives the later checks their weight: once the hub shows no
// fast and Notas.dat is gone, the note and the fast can only come back from the archive.
TEST(BackupFromHome, BackupResetRestore) {
    testing::DataFolder data;
    const DateTime start = DateTime::local(2025, 3, 10, 8, 0, 0);
    // The fast runs from 08:00 for 24 hours and the script's clock starts at 08:30, so it is still
    // under way both before the backup and after the restore.
    data.write("/Jejum.dat", JejumManager{start, start.addSeconds(24 * 3600), 24, 1, 24});
    data.write("/Notas.dat", ListaNotas{std::vector<Note>{{"Título", "Texto", 1, start}}});
    // This gives a sibling of the data folder, data-backup.zip, because a backup is refused inside
    // the folder it saves.
    const std::string archive = data.path() + "-backup.zip";
    const auto run = testing::runApp(R"(now 2025-03-10T08:30:00
setting string nome[0] "Nota antiga"
start
wait 4
expect hub /Jejuando true
pick )" + archive + R"(
call FazerBackup
settle
expect get ToastMsg /text "Backup salvo: )" + fs::path(archive).filename().string() + R"("
call Restaurar
wait 4
expect scene /scene "Home"
expect hub /Jejuando false
expect record /Notas.dat /exists false
call OpenBackupRestore
wait 0.5
pick )" + archive + R"(
tap btnConfirmBackup
settle
expect scene /scene "Intro"
wait 4
expect scene /scene "Home"
expect get ToastMsg /text "Backup restaurado: 1 nota, 1 jejum"
expect get toastAnim /active true
expect hub /Jejuando true
expect settings /nome[0]/value "Nota antiga"
expect record /Notas.dat /notas/0/titulo "Título"
)", data.path());
    // Removing a file that does not exist is no error, so a failed backup still reaches the status
    // check below.
    fs::remove(archive);
    EXPECT_EQ(run.status, 0) << run.last();
}

TEST(BackupFromHome, AnArchiveOfAnotherAppChangesNothing) {
    testing::DataFolder data;
    data.write("/Notas.dat", ListaNotas{std::vector<Note>{{"Minha nota", "Texto", 1, DateTime::local(2025, 1, 1)}}});
    const std::string archive = data.path() + "-other.zip";
    // The signature and 18 zero bytes make the 22-byte end record of a zip with no entries, hence
    // no manifest. The unnamed stream closes with this statement, before the app reads the file.
    std::ofstream(archive, std::ios::binary) << std::string("PK\x05\x06", 4) << std::string(18, '\0');  // an empty zip
    // A completed restore passes through Intro; here the scene after settling must still be Home.
    const auto run = testing::runApp(R"(start
wait 4
call OpenBackupRestore
wait 0.5
pick )" + archive + R"(
tap btnConfirmBackup
settle
expect scene /scene "Home"
expect get ToastMsg /text "Este arquivo não é um backup do Quorane."
expect record /Notas.dat /notas/0/titulo "Minha nota"
)", data.path());
    fs::remove(archive);
    EXPECT_EQ(run.status, 0) << run.last();
}

}  // namespace
}  // namespace quorane
