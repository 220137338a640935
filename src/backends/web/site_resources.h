#pragma once
// The page's built-in resources: those packed with the page, and the few the site holds apart (the English
// Bible's verse table and head, listed in `Module.quoraneExtras`), fetched from the site's "extra/" folder
// the first time the app asks for them and written into the page's memory, where they are read as the others.
// The offline worker keeps them once fetched, so that a later visit fetches them from it, offline too.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "backends/common/file_resources.h"
#include "platform/resources.h"

namespace quorane::backend {

class SiteResources final : public platform::Resources {
public:
    // `dirs` and `installDir` as for FileResources; what is fetched lands in `fetchedDir`, read after them.
    SiteResources(std::vector<std::string> dirs, std::string installDir, std::string fetchedDir);
    std::string installDir() const override { return files_.installDir(); }
    std::optional<platform::Bytes> read(const std::string& path) const override { return files_.read(path); }
    std::optional<std::string> locate(const std::string& name, const std::vector<std::string>& extensions) const override {
        return files_.locate(name, extensions);
    }
    bool fetchable(const std::string& path) const override;
    void fetch(std::vector<std::string> paths, std::function<void(Result<void>)> done) override;
    // Between frames: hands back the fetches that ended.
    void pump();

private:
    FileResources files_;
    std::string fetchedDir_;
    std::map<int, std::function<void(Result<void>)>> waiting_;
    int next_ = 1;
};

}  // namespace quorane::backend
