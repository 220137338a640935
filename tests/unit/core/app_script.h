#pragma once
// Runs a script against the app on the simulated device, on a data folder a test prepares.
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "backends/common/posix_files.h"
#include "backends/sim/script_driver.h"
#include "core/records/nrbf_serializer.h"
#include "core/records/record_file.h"

namespace quorane::testing {

struct AppRun {
    int status = 0;
    std::vector<nlohmann::json> lines;
    std::string last() const { return lines.empty() ? std::string() : lines.back().dump(); }
};

// A data folder of its own, removed with the object. It lies inside a folder of its own too, so that what a
// test finds beside it (a name that escaped the data folder) was put there by that test alone.
class DataFolder {
public:
    DataFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "quorane-test-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("no temporary folder");
        root_ = tmpl;
        path_ = root_ + "/data";
        std::filesystem::create_directory(path_);
    }
    ~DataFolder() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    const std::string& path() const { return path_; }
    void write(const std::string& name, const AnyRecord& record) {
        backend::PosixFiles files(path_);
        NrbfSerializer serializer;
        auto r = writeRecord(files, serializer, path_ + name, record);
        if (!r) throw std::runtime_error(r.error());
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(path_ + name); }

private:
    std::string root_, path_;
};

inline AppRun runApp(const std::string& script, const std::string& dataDir,
                     std::vector<std::string> resources = {}) {
    BehaviourRegistry registry;
    registerAppBehaviours(registry);
    backend::ScriptOptions options;
    options.dataDir = dataDir;
    options.resourceOverlay = std::move(resources);
    backend::ScriptHooks hooks;
    std::istringstream in(script);
    std::ostringstream out;
    AppRun r;
    r.status = backend::runScript(in, out, options, registry, hooks);
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) r.lines.push_back(nlohmann::json::parse(line));
    return r;
}

}  // namespace quorane::testing
