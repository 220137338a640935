/*
 * Resources the site holds apart are fetched by the page's JavaScript into a folder that files_
 * also searches, so a later read finds them like the packed ones. A fetch gets an id, its callback
 * waits under that id, and pump matches the ended fetches to their callbacks. Without pump, no
 * started fetch is ever answered.
 */
#include "backends/web/site_resources.h"

#include <emscripten.h>

#include <cstdlib>

#include <nlohmann/json.hpp>

namespace quorane::backend {
namespace {

EM_JS(int, quoraneIsExtra, (const char* path), {
    return (Module.quoraneExtras || []).includes(UTF8ToString(path)) ? 1 : 0;
});
EM_JS(void, quoraneFetchExtras, (int id, const char* paths, const char* into), {
    Module.quorane.fetchExtras(id, JSON.parse(UTF8ToString(paths)), UTF8ToString(into));
});
// The next fetch that ended: its id (0 for none), and in *why (freed by the caller) why it failed, or null.
EM_JS(int, quoraneExtraEnded, (char** why), {
    const ended = Module.quorane.extrasEnded.shift();
    if (!ended) return 0;
    const text = ended[1] ? allocateUTF8(ended[1]) : 0;
    HEAP32[why >> 2] = text;
    return ended[0];
});

}  // namespace

// files_ is declared before fetchedDir_ and so is built first: the lambda copies the folder's name
// before the parameter is moved from.
SiteResources::SiteResources(std::vector<std::string> dirs, std::string installDir, std::string fetchedDir)
    : files_([&] {
          dirs.push_back(fetchedDir);
          return dirs;
      }(), std::move(installDir)),
      fetchedDir_(std::move(fetchedDir)) {}

bool SiteResources::fetchable(const std::string& path) const {
    return quoraneIsExtra(path.c_str()) == 1 && !files_.read(path);
}

// One unknown path refuses the whole request before anything starts, and done then runs inside
// this call, not in pump.
void SiteResources::fetch(std::vector<std::string> paths, std::function<void(Result<void>)> done) {
    for (const std::string& p : paths) {
        if (quoraneIsExtra(p.c_str()) != 1) {
            if (done) done(Error{"the site holds no resource " + p});
            return;
        }
    }
    const int id = next_++;
    waiting_[id] = std::move(done);
    quoraneFetchExtras(id, nlohmann::json(paths).dump().c_str(), fetchedDir_.c_str());
}

void SiteResources::pump() {
    for (char* why = nullptr;;) {
        const int id = quoraneExtraEnded(&why);
        if (id == 0) break;
        const std::string failure = why ? why : "";
        std::free(why);
        why = nullptr;
        auto it = waiting_.find(id);
        if (it == waiting_.end()) continue;
        // The callback is moved out and its entry erased before it runs, because it may call fetch
        // again and change waiting_.
        auto done = std::move(it->second);
        waiting_.erase(it);
        if (!done) continue;
        if (failure.empty()) done(Result<void>{});
        else done(Error{failure});
    }
}

}  // namespace quorane::backend
