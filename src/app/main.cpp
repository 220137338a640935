// quorane: the app, and the tools that come with it.
//   quorane [--data DIR] [--resources DIR] [--open SCENE] [--frame-stats]
//                                               the app in a window
//   quorane script FILE|- [options]             the app on the simulated platform, driven by a script
//   quorane records dump FILE | encode FILE     inspect or write a record file
//   quorane bible import FILE                   install a Bible (Zefania, OSIS or USFX) for this user
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "app/app.h"
#include "backends/common/paths.h"
#include "backends/sim/script_driver.h"
#include "backends/sim/sim_app.h"
#include "core/records/records_cli.h"
#include "scripture/bible_import.h"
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
                 "  quorane bible import FILE\n";
    return 2;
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

int script(const std::vector<std::string>& args) {
    quorane::backend::ScriptOptions o;
    std::vector<std::string> rest;
    if (!options(args, o.dataDir, o.resourceOverlay, o.sceneOverlay, rest) || rest.size() != 1) return usage();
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
    quorane::BehaviourRegistry registry;
    quorane::registerAppBehaviours(registry);
    return quorane::backend::runDesktopApp(o, registry);
#else
    (void)args;
    std::cerr << "quorane: this build has no desktop backend; use `quorane script`\n";
    return 1;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) return usage();
    if (!args.empty() && args[0] == "script") return script({args.begin() + 1, args.end()});
    if (!args.empty() && args[0] == "records") return quorane::runRecordsCommand({args.begin() + 1, args.end()});
    if (!args.empty() && args[0] == "bible")
        return quorane::runBibleCommand({args.begin() + 1, args.end()}, quorane::backend::userResourcesDir());
    return app(args);
}
