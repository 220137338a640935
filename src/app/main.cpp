// quorane: the app, and the tools that come with it.
//   quorane [--data DIR] [--resources DIR] [--open SCENE] [--frame-stats]
//                                               the app in a window
//   quorane script FILE|- [options]             the app on the simulated platform, driven by a script
//   quorane records dump FILE | encode FILE     inspect or write a record file
//   quorane bible import|convert|catalog|install  install a Bible for this user (file, zip, USFM folder or
//                                               a module repository)
//   quorane bible search TEXT [--limit N]       search the Bible in use
//   quorane backup FILE | restore FILE [--data DIR]  save or restore everything the app keeps
//   quorane config                              the addresses in force (build settings and environment)
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "backends/common/data_folder_lock.h"
#include "backends/common/file_resources.h"
#include "backends/common/file_settings.h"
#include "backends/common/lib_archives.h"
#include "backends/common/local_clock.h"
#include "backends/common/lazy_module_repositories.h"
#include "backends/common/paths.h"
#include "backends/common/posix_files.h"
#include "backends/common/pugi_xml.h"
#include "backends/sim/script_driver.h"
#include "backends/sim/sim_app.h"
#include "core/app_config.h"
#include "core/backup.h"
#include "core/data_in_use.h"
#include "core/records/nrbf_serializer.h"
#include "core/records/records_cli.h"
#include "platform/log.h"
#include "runtime/prepared_scenes.h"
#include "runtime/scene_files.h"
#include "scripture/bible_import.h"
#include "scripture/bible_install.h"
#include "scripture/scripture.h"
#ifdef QUORANE_HAS_DESKTOP
#include "backends/desktop/desktop.h"
#endif

namespace {

int usage() {
    std::cerr << "usage:\n"
                 "  quorane [--data DIR] [--resources DIR] [--open SCENE] [--frame-stats]\n"
                 "                                                  start the app in a window\n"
                 "  quorane script FILE|- [--data DIR] [--resources DIR] [--scenes DIR]\n"
                 "  quorane records dump FILE | quorane records encode FILE < JSON\n"
                 "  quorane bible import PATH | convert IN OUT | catalog [URL] | install [URL] MODULE\n"
                 "  quorane bible search TEXT [--limit N]\n"
                 "  quorane backup FILE [--data DIR] | quorane restore FILE [--data DIR]\n"
                 "  quorane config\n"
                 "  quorane prepare scenes OUT [--scenes DIR]       write the scene bundle OUT/scenes.json\n"
                 "  quorane prepare bible OUT [--bible FILE] [--as text/NAME.xml]\n"
                 "                                                  write the verse table OUT/text/NAME.verses and its\n"
                 "                                                  head OUT/text/NAME.info (bible by default)\n";
    return 2;
}

// The local date-time now, "yyyy-MM-ddTHH:mm:ss", for the commands that run without the app's clock.
std::string localNow() {
    return quorane::backend::LocalClock().now().format("yyyy-MM-ddTHH:mm:ss");
}

// Reads the common options; leaves the other words in `rest`.
bool options(const std::vector<std::string>& args, std::string& data, std::vector<std::string>& resources,
             std::vector<std::string>& scenes, std::vector<std::string>& rest) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                std::cerr << "quorane: " << a << " needs a folder\n";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--data") {
            if (!value(data)) return false;
        } else if (a == "--resources") {
            if (!value(v)) return false;
            resources.push_back(std::filesystem::absolute(v).string());
        } else if (a == "--scenes") {
            if (!value(v)) return false;
            scenes.push_back(std::filesystem::absolute(v).string());
        } else {
            rest.push_back(a);
        }
    }
    return true;
}

// `quorane records` works on the real file system: FILE is a path as the user typed it.
int recordsCommand(const std::vector<std::string>& args) {
    quorane::backend::PosixFiles files(".");
    return quorane::runRecordsCommand(args, files, std::cin, std::cout, std::cerr);
}

class ErrorLog final : public quorane::platform::Log {
public:
    void line(const std::string& text) override { std::cerr << "quorane: " << text << "\n"; }
};

// Whether this process holds the data folder.
enum class Hold { Held, InUse, Unlockable };

// Before anything reads the data folder, this process holds it: InUse (said on stderr, after `who`) when a
// running copy of the app holds it. A folder that cannot be locked at all (a read-only folder, a file system
// without locks) is used anyway, with a warning; a restore then refuses, and the start removes nothing of
// one.
Hold holdData(const std::string& dataDir, const std::string& who) {
    auto held = quorane::backend::DataFolderLock::hold(dataDir);
    if (!held) {
        std::cerr << "quorane: warning: " << held.error()
                  << " (nothing keeps a second copy of the app away from these data; a restore will refuse)\n";
        return Hold::Unlockable;
    }
    if (!*held) {
        std::cerr << who << quorane::kDataInUse << " (" << dataDir << ")\n";
        return Hold::InUse;
    }
    return Hold::Held;
}

// Before anything reads the data folder: a restore stopped halfway is completed or undone (only as far as
// is safe without the lock, when the folder cannot be locked).
void recover(const std::string& dataDir, Hold hold) {
    // Files rooted beside the data folder: making the data folder now would hide a swap that was cut short.
    quorane::backend::PosixFiles files(quorane::platform::Files::parentPath(dataDir));
    const bool held = hold == Hold::Held;
    const std::string did = quorane::backup::recoverInterruptedRestore(files, dataDir, held);
    if (!did.empty()) std::cerr << "quorane: " << did << "\n";
    const std::string swept = quorane::backup::sweepInterruptedBackup(files, dataDir, held);
    if (!swept.empty()) std::cerr << "quorane: " << swept << "\n";
}

// `quorane backup FILE` and `quorane restore FILE`, on the data folder and the settings the app uses.
int backupCommand(const std::string& verb, const std::vector<std::string>& args) {
    std::string data;
    std::vector<std::string> resources, scenes, rest;
    if (!options(args, data, resources, scenes, rest) || rest.size() != 1 || !resources.empty() || !scenes.empty())
        return usage();
    if (data.empty()) data = quorane::backend::defaultDataDir();
    // Never under a running app, whose next save would undo a restore (or change what a backup holds).
    const Hold hold = holdData(data, "quorane " + verb + ": refused, nothing changed: ");
    if (hold == Hold::InUse) return 1;
    recover(data, hold);
    std::error_code ec;
    std::filesystem::create_directories(data, ec);
    ErrorLog log;
    quorane::backend::PosixFiles files(data);
    quorane::backend::FileSettings settings(files, log, quorane::backend::settingsFile());
    for (const std::string& did :
         quorane::backup::finishRestore(files, data, settings, quorane::backend::userResourcesDir()))
        std::cerr << "quorane: " << did << "\n";
    quorane::NrbfSerializer serializer;
    quorane::backend::LibArchives archives;
    quorane::backup::Progress progress;
    if (verb == "backup") {
        auto done =
            quorane::backup::create(files, archives, data, settings.entries(), rest[0], QUORANE_VERSION, localNow(), progress,
                                    quorane::backend::userResourcesDir());
        if (!done) {
            std::cerr << "quorane backup: " << done.error() << "\n";
            return 1;
        }
        std::cout << "Saved " << done->files << " files (" << done->bytes << " bytes) and " << settings.entries().size()
                  << " settings to " << rest[0] << "\n";
        return 0;
    }
    auto done = quorane::backup::restore(files, archives, rest[0], data, serializer, progress);
    if (!done) {
        std::cerr << "quorane restore: refused, nothing changed: " << done.error() << "\n";
        return 1;
    }
    (void)quorane::backup::finishRestore(files, data, settings, quorane::backend::userResourcesDir());
    std::cout << "Restored " << done->files << " files (" << done->bytes << " bytes) and " << done->settings.size()
              << " settings into " << data << "\n";
    return 0;
}

int script(const std::vector<std::string>& args) {
    quorane::backend::ScriptOptions o;
    std::vector<std::string> rest;
    if (!options(args, o.dataDir, o.resourceOverlay, o.sceneOverlay, rest) || rest.size() != 1) return usage();
    if (!o.dataDir.empty()) {
        const Hold hold = holdData(o.dataDir, "quorane script: ");
        if (hold == Hold::InUse) return 1;
        recover(o.dataDir, hold);
    }
    quorane::BehaviourRegistry registry;
    quorane::registerAppBehaviours(registry);
    quorane::backend::ScriptHooks hooks;
#ifdef QUORANE_HAS_DESKTOP
    hooks.screenshot = quorane::backend::renderScreenshot;
#endif
    if (rest[0] == "-") return quorane::backend::runScript(std::cin, std::cout, o, registry, hooks);
    std::ifstream in(rest[0]);
    if (!in) {
        std::cerr << "quorane: cannot read the script " << rest[0] << "\n";
        return 2;
    }
    o.scriptDir = std::filesystem::absolute(rest[0]).parent_path().string();
    return quorane::backend::runScript(in, std::cout, o, registry, hooks);
}

int app(const std::vector<std::string>& args) {
#ifdef QUORANE_HAS_DESKTOP
    quorane::backend::DesktopOptions o;
    o.tasksAfterFirstFrame = true;
    std::vector<std::string> rest;
    if (!options(args, o.dataDir, o.resourceOverlay, o.sceneOverlay, rest)) return usage();
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == "--open" && i + 1 < rest.size()) {
            o.openScene = rest[++i];
        } else if (rest[i] == "--frame-stats") {
            o.frameStats = true;
        } else {
            if (rest[i] == "--open") std::cerr << "quorane: --open needs a scene name\n";
            return usage();
        }
    }
    const std::string dataDir = o.dataDir.empty() ? quorane::backend::defaultDataDir() : o.dataDir;
    // One copy of the app per data folder, held until the app ends: a second one says so and opens nothing.
    const Hold hold = holdData(dataDir, "quorane: ");
    if (hold == Hold::InUse) {
        quorane::backend::showStartMessage("Quorane", quorane::kDataInUse);
        return 1;
    }
    recover(dataDir, hold);
    quorane::BehaviourRegistry registry;
    quorane::registerAppBehaviours(registry);
    return quorane::backend::runDesktopApp(o, registry);
#else
    (void)args;
    std::cerr << "quorane: this build has no desktop backend; use `quorane script`\n";
    return 1;
#endif
}

// `quorane bible`: on the real file system, the repository configured by the process environment.
int bibleCommand(const std::vector<std::string>& args) {
    quorane::backend::PosixFiles files("");
    quorane::backend::LazyModuleRepositories repositories(files);
    const char* configured = std::getenv(quorane::bible::kRepositorySetting);
    const std::string repository =
        quorane::bible::defaultRepository(configured ? std::optional<std::string>(configured) : std::nullopt);
    const quorane::backend::PugiXml xml;
    quorane::backend::LibArchives archives;
    // The Bible in use: the one installed for this user, else the built-in one.
    std::vector<std::string> resourceDirs{quorane::backend::userResourcesDir()};
    for (const std::string& dir : quorane::backend::builtinResourceDirs()) resourceDirs.push_back(dir);
    const quorane::backend::FileResources resources(resourceDirs);
    return quorane::runBibleCommand(args, files, archives, xml, &repositories, quorane::backend::userResourcesDir(),
                                    repository, &resources);
}

// Prints the addresses in force as JSON, one setting a line, so that a packager can check a build.
int printConfig() {
    const auto addresses = quorane::config::addresses([](const std::string& name) -> std::optional<std::string> {
        const char* v = std::getenv(name.c_str());
        if (!v || !*v) return std::nullopt;
        return std::string(v);
    });
    std::cout << "{\n";
    bool first = true;
    for (const char* name : quorane::config::kSettingNames) {
        std::cout << (first ? "" : ",\n") << "  " << nlohmann::json(name).dump() << ": "
                  << nlohmann::json(quorane::config::settingValue(addresses, name)).dump();
        first = false;
    }
    std::cout << "\n}\n";
    return 0;
}

// Writes `text` to `path` through a file beside it, so that a reader never sees half a file.
bool writeWhole(const std::filesystem::path& path, const std::string& text) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    const std::filesystem::path partial = path.string() + ".part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!out.flush()) {
            std::cerr << "quorane: cannot write " << partial.string() << "\n";
            return false;
        }
    }
    std::filesystem::rename(partial, path, ec);
    if (ec) {
        std::cerr << "quorane: cannot write " << path.string() << ": " << ec.message() << "\n";
        return false;
    }
    return true;
}

// Writes what a backend with no scene files or XML parser loads instead: the scenes as one bundle.
int prepareCommand(const std::vector<std::string>& args) {
    if (args.size() < 2) return usage();
    const std::string what = args[0];
    const std::filesystem::path out = args[1];
    std::vector<std::string> scenes;
    std::string biblePath, resourcePath = quorane::scripture::kBiblePath;
    for (std::size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "--scenes" && i + 1 < args.size()) scenes.push_back(args[++i]);
        else if (args[i] == "--bible" && i + 1 < args.size()) biblePath = args[++i];
        else if (args[i] == "--as" && i + 1 < args.size()) resourcePath = args[++i];
        else return usage();
    }
    if (what == "bible") {
        if (biblePath.empty()) {
            for (const std::string& dir : quorane::backend::builtinResourceDirs()) {
                const std::string candidate = dir + "/" + quorane::scripture::kBiblePath;
                if (std::filesystem::is_regular_file(candidate)) {
                    biblePath = candidate;
                    break;
                }
            }
        }
        std::ifstream in(biblePath, std::ios::binary);
        if (biblePath.empty() || !in) {
            std::cerr << "quorane: no Bible to prepare" << (biblePath.empty() ? "" : " at " + biblePath) << "\n";
            return 1;
        }
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The head: the Bible's name, language, rights and description, read without the verses.
        const std::string head = quorane::scripture::resourceHead(text);
        auto doc = quorane::backend::PugiXml().parse(std::move(text));
        if (!doc) {
            std::cerr << "quorane: " << biblePath << ": " << doc.error() << "\n";
            return 1;
        }
        auto table = quorane::BibleText(std::move(*doc)).toTable();
        if (!table) {
            std::cerr << "quorane: " << biblePath << ": " << table.error() << "\n";
            return 1;
        }
        return writeWhole(out / quorane::scripture::tablePathOf(resourcePath), *table) &&
                       writeWhole(out / quorane::scripture::infoPathOf(resourcePath), head)
                   ? 0
                   : 1;
    }
    if (what == "scenes") {
        if (scenes.empty()) scenes.push_back(quorane::backend::scenesDir());
        quorane::SceneFiles files(scenes);
        auto bundle = quorane::PreparedScenes::prepare(files);
        if (!bundle) {
            std::cerr << "quorane: " << bundle.error() << "\n";
            return 1;
        }
        return writeWhole(out / "scenes.json", bundle->dump()) ? 0 : 1;
    }
    return usage();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) return usage();
    if (!args.empty() && args[0] == "script") return script({args.begin() + 1, args.end()});
    if (!args.empty() && args[0] == "records") return recordsCommand({args.begin() + 1, args.end()});
    if (!args.empty() && (args[0] == "backup" || args[0] == "restore"))
        return backupCommand(args[0], {args.begin() + 1, args.end()});
    if (!args.empty() && args[0] == "bible") return bibleCommand({args.begin() + 1, args.end()});
    if (!args.empty() && args[0] == "config" && args.size() == 1) return printConfig();
    if (!args.empty() && args[0] == "prepare") return prepareCommand({args.begin() + 1, args.end()});
    return app(args);
}
