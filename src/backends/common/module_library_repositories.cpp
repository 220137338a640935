/*
 * Lists and downloads Bible modules through the SWORD library's install manager. Each call makes
 * its own Session, and openRepository() checks the address, sets up the manager and fetches the
 * module list into the session's folder. catalog() then describes what is offered, while
 * download() checks one module, installs it into a second library in the same folder and reads its
 * verses out as plain text. Results are copied out before the session and its folder go.
 */
#include "backends/common/module_library_repositories.h"

#include <algorithm>
#include <memory>
#include <optional>

#include <sword/installmgr.h>
#include <sword/remotetrans.h>
#include <sword/swlog.h>
#include <sword/swmgr.h>
#include <sword/swmodule.h>
#include <sword/versekey.h>

#include "platform/temp_folder.h"

namespace quorane::backend {
namespace {

constexpr long kTimeoutMillis = 30000;
constexpr std::size_t kVersesBetweenLooks = 1024;  // verses read between two looks at a stop

struct RepositoryAddress {
    std::string type;       // "HTTP", "HTTPS" or "FTP", as the install manager names them
    std::string host;       // with its port
    std::string directory;  // "/pub/sword/raw" or ""
};

// Splits an address into the parts the install manager takes, or gives nothing when it cannot be
// used. The scheme must be in lower case.
std::optional<RepositoryAddress> parseAddress(const std::string& url) {
    static constexpr std::pair<const char*, const char*> kSchemes[] = {
        {"https://", "HTTPS"}, {"http://", "HTTP"}, {"ftp://", "FTP"}};
    for (const auto& [prefix, type] : kSchemes) {
        const std::string p = prefix;
        if (url.compare(0, p.size(), p) != 0) continue;
        const std::string rest = url.substr(p.size());
        const auto slash = rest.find('/');
        // "host:8080/raw/" gives the host "host:8080" and the directory "/raw" once the loop below
        // has cut the last slash. Without a slash, substr(0, npos) takes the whole rest as the
        // host.
        RepositoryAddress a{type, rest.substr(0, slash), slash == std::string::npos ? "" : rest.substr(slash)};
        while (!a.directory.empty() && a.directory.back() == '/') a.directory.pop_back();
        if (a.host.empty()) return std::nullopt;
        // The library separates the fields of a stored source with '|', and '?' or '#' would end
        // the path of a URL. The cast keeps bytes above 127 from turning negative and being
        // refused as control characters.
        for (const char c : a.host + a.directory)
            if (static_cast<unsigned char>(c) <= ' ' || c == '"' || c == '\\' || c == '|' || c == '?' || c == '#')
                return std::nullopt;
        // Trailing slashes are gone by now, so "/a/../" has become "/a/.." and the second test
        // catches it. A name such as "/a..b" passes.
        if (a.directory.find("/../") != std::string::npos || a.directory.ends_with("/..")) return std::nullopt;
        return a;
    }
    return std::nullopt;
}

// Links a running transfer with the app's task. The library calls update() and preStatus() while
// it works, and there a cancelled task becomes terminate(), which stops the transfer under way.
// The manager is attached afterwards because its constructor already needs the reporter.
class Reporter final : public sword::StatusReporter {
public:
    explicit Reporter(platform::TaskProgress& progress) : progress_(progress) {}
    bool cancelled() const { return progress_.cancelled(); }
    void attach(sword::InstallMgr* manager) { manager_ = manager; }
    void update(unsigned long total, unsigned long done) override {
        // A total of 0 gives no fraction, so nothing is reported. More bytes than announced, say
        // 120 of 100, report as 1.
        if (total > 0) progress_.report(std::min(1.0, double(done) / double(total)));
        if (manager_ && progress_.cancelled()) manager_->terminate();
    }
    void preStatus(long total, long done, const char*) override {
        if (total > 0) progress_.report(std::min(1.0, double(done) / double(total)));
        if (manager_ && progress_.cancelled()) manager_->terminate();
    }

private:
    platform::TaskProgress& progress_;
    sword::InstallMgr* manager_ = nullptr;
};

// The user asked for the download in the app: there is nobody to ask again on a terminal.
class Installer final : public sword::InstallMgr {
public:
    Installer(const std::string& path, Reporter& reporter) : sword::InstallMgr(path.c_str(), &reporter) {
        reporter.attach(this);
        setTimeoutMillis(kTimeoutMillis);
        setFTPPassive(true);
        // An https repository must prove who it is: no download from a server whose certificate fails.
        setUnverifiedPeerAllowed(false);
    }
    bool isUserDisclaimerConfirmed() const override { return true; }
};

// One repository, its module list fetched into `work` (a temporary folder of the file layer, removed with
// the session).
struct Session {
    Session(platform::Files& files, platform::TaskProgress& progress)
        : files(files), work(files, "quorane-modules"), reporter(progress) {}
    // The order of the members matters: they are destroyed from the last to the first, so the
    // manager goes before the reporter it points to and the folder it works in.
    platform::Files& files;
    platform::TempFolder work;
    Reporter reporter;
    std::unique_ptr<Installer> manager;
    sword::InstallSource* source = nullptr;
};

// The system log is shared by the whole process, so this sets the level for every use of the
// library.
void quietLibrary() {
    sword::SWLog::getSystemLog()->setLogLevel(sword::SWLog::LOG_ERROR);
}

Result<void> openRepository(Session& s, const std::string& repository) {
    quietLibrary();
    const auto address = parseAddress(repository);
    if (!address) return Error{"not a repository address: " + repository + " (http://, https:// or ftp://)"};
    if (s.work.path().empty()) return Error{"cannot create a temporary folder for the download: " + s.work.error()};
    s.manager = std::make_unique<Installer>(s.work.path() + "/manager", s.reporter);
    auto* source = new sword::InstallSource(address->type.c_str());
    source->caption = "repository";
    source->uid = "repository";
    source->source = address->host.c_str();
    source->directory = address->directory.c_str();
    source->localShadow = (s.work.path() + "/manager/repository").c_str();
    // The fetched list is stored in this folder and getMgr() reads it from there, so it must exist
    // before the refresh.
    if (auto made = s.files.createDir(s.work.path() + "/manager/repository"); !made) return made;
    s.manager->sources["repository"] = source;  // the manager deletes its sources
    s.source = source;
    const int status = s.manager->refreshRemoteSource(source);
    // The stop is looked at before the status: a terminated transfer also fails, and would be
    // reported as a repository that cannot be reached.
    if (s.reporter.cancelled()) return Error{"cancelled"};
    if (status != 0)
        return Error{"the repository " + repository + " cannot be reached or sent no module list (error " +
                     std::to_string(status) + ")"};
    // A fetch can succeed and still leave nothing the library understands, so an empty list counts
    // as a failure.
    if (s.source->getMgr()->getModules().empty())
        return Error{"the repository " + repository + " sent no module list it can read"};
    return {};
}

bool isBible(const sword::SWModule& m) {
    return std::string(m.getType()) == sword::SWMgr::MODTYPE_BIBLES;
}

platform::RepositoryModule describe(const sword::SWModule& m) {
    return {m.getName() ? m.getName() : "", m.getLanguage() ? m.getLanguage() : "",
            m.getDescription() ? m.getDescription() : "", isBible(m)};
}

}  // namespace

Result<std::vector<platform::RepositoryModule>> ModuleLibraryRepositories::catalog(const std::string& repository,
                                                                                   platform::TaskProgress& progress) {
    Session s(files_, progress);
    if (auto open = openRepository(s, repository); !open) return Error{open.error()};
    std::vector<platform::RepositoryModule> out;
    // Modules of every kind are listed, with a flag for Bibles. They belong to the session's
    // source, so their fields are copied before it goes.
    for (const auto& [name, module] : s.source->getMgr()->getModules())
        if (module) out.push_back(describe(*module));
    return out;
}

Result<platform::DownloadedModule> ModuleLibraryRepositories::download(const std::string& repository,
                                                                       const std::string& name, std::size_t maxVerses,
                                                                       platform::TaskProgress& progress) {
    Session s(files_, progress);
    if (auto open = openRepository(s, repository); !open) return Error{open.error()};
    sword::SWModule* offered = s.source->getMgr()->getModule(name.c_str());
    if (!offered) return Error{"the repository offers no module " + name};
    if (!isBible(*offered)) return Error{name + " is not a Bible"};
    // The presence of the entry decides, not its value: an empty one is not null and still marks
    // the module as locked.
    const char* cipher = offered->getConfigEntry("CipherKey");
    if (cipher) return Error{name + " is locked (it needs a key from its publisher)"};
    platform::DownloadedModule got;
    got.module = describe(*offered);

    const std::string library = s.work.path() + "/library";
    if (auto made = files_.createDir(library + "/mods.d"); !made) return Error{made.error()};
    // Fetching the list has already moved the progress, so the download starts again from 0.
    progress.report(0);
    {
        sword::SWMgr destination(library.c_str(), true, nullptr, false, false);
        const int status = s.manager->installModule(&destination, nullptr, name.c_str(), s.source);
        if (progress.cancelled()) return Error{"cancelled"};
        if (status != 0)
            return Error{"the download of " + name + " did not complete (error " + std::to_string(status) +
                         "): the repository stopped answering or sent a damaged file"};
    }
    // The manager reads its configuration when it is made, so the library is opened anew to see
    // what was just installed. The last argument keeps out the modules in the user's home, where
    // one of the same name could be taken for this one.
    sword::SWMgr installed(library.c_str(), true, nullptr, false, false);
    // These are switched off before any verse is read, so that notes, headings and word tags do
    // not mix with the text.
    for (const char* option : {"Footnotes", "Cross-references", "Headings", "Strong's Numbers", "Morphological Tags",
                               "Lemmas", "Word Javascript", "Morpheme Segmentation", "Glosses"})
        installed.setGlobalOption(option, "Off");
    sword::SWModule* module = installed.getModule(name.c_str());
    if (!module) return Error{"the download of " + name + " left no readable module"};
    // Several verses can share one stored text. Consecutive ones are stepped over, so a text
    // linked to verses 3 to 5 is added once.
    module->setSkipConsecutiveLinks(true);
    // Stepping past the last verse sets the module's error, which popError() reads and clears to
    // end the loop.
    for (module->setPosition(sword::TOP); !module->popError(); module->increment()) {
        // Reading a verse is quick: a stop is looked for once every thousand or so.
        if (got.verses.size() % kVersesBetweenLooks == 0 && progress.cancelled()) return Error{"cancelled"};
        const auto* key = dynamic_cast<const sword::VerseKey*>(module->getKey());
        if (!key) return Error{name + " is not ordered by verses"};
        // Tested before adding: with a limit of 10, the eleventh verse ends the loop and 10 are
        // returned. A longer module is cut short, not refused.
        if (got.verses.size() >= maxVerses) break;
        got.verses.push_back({key->getOSISBookName(), key->getChapter(), key->getVerse(), module->stripText()});
    }
    return got;
}

}  // namespace quorane::backend
