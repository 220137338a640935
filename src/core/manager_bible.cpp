// The hub's Bible: which one is in use, its label, its text and search index as they are first asked for,
// and the English Bible fetched where the platform keeps it apart.
#include "core/manager.h"

#include "platform/files.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "platform/services.h"
#include "scripture/bible_import.h"
#include "scripture/bible_index.h"
#include "scripture/scripture.h"

namespace quorane {

Scripture& Manager::scripture() {
    if (!scripture_) {
        reading_.abandon();  // asked for before the reading task answered: read here
        ScripturePaths paths;
        paths.bible = pathRead_ = biblePath();
        paths.bibleTable = scripture::tablePathOf(paths.bible);
        paths.books = Livros;
        paths.references = Versiculo;
        paths.advice = Bilhete;
        scripture_ = std::make_unique<Scripture>(*services().resources, *services().xml, *services().log, paths);
    }
    return *scripture_;
}

std::string Manager::biblePath() const {
    const auto& resources = *services().resources;
    const std::string dir = resources.installDir();
    if (!dir.empty() && services().files->exists(dir + "/" + scripture::kBiblePath)) return scripture::kBiblePath;
    if (idIdioma == 1 && Biblia == scripture::kBiblePath &&
        resources.locate("text/bible-en", {".xml", ".verses"}))
        return scripture::kEnglishBiblePath;
    return Biblia;
}

const Manager::BibleLabel& Manager::bibleLabel() {
    if (!bibleLabel_) {
        const std::string path = biblePath();
        const std::string dir = services().resources->installDir();
        const bool installed =
            !dir.empty() && path == scripture::kBiblePath && services().files->exists(dir + "/" + path);
        // A built-in Bible's head is prepared beside it (where only its verse table ships); an installed one
        // is read from its own file.
        std::optional<std::string> text;
        if (!installed) text = services().resources->text(scripture::infoPathOf(path));
        if (!text) {
            // Only the head of the Bible is looked at, not the whole file.
            if (auto head = services().resources->readStart(path, bible::kResourceInfoBytes))
                text = std::string(head->begin(), head->end());
        }
        const auto info = bible::resourceInfo(text ? std::string_view(*text) : std::string_view());
        bibleLabel_ = BibleLabel{info.title, info.language, info.license, info.source, info.about, installed};
    }
    return *bibleLabel_;
}

// The English Bible, where the platform keeps it apart: fetched once the app is in English and reads the built-in
// Bible. The Spanish one stays in use until it has arrived; then it is read as on a change of language, once
// Home shows (a screen that reads verses keeps the Bible it opened with).
void Manager::fetchEnglishBible() {
    auto& s = services();
    if (fetchingEnglish_ || englishArrived_ || idIdioma != 1 || Biblia != scripture::kBiblePath || !s.resources) return;
    const std::string table = scripture::tablePathOf(scripture::kEnglishBiblePath);
    if (!s.resources->fetchable(table)) return;
    const std::string dir = s.resources->installDir();
    if (!dir.empty() && s.files->exists(dir + "/" + scripture::kBiblePath)) return;  // an installed Bible is read
    fetchingEnglish_ = true;
    englishMissing_.clear();
    s.log->line("fetching the English Bible");
    std::weak_ptr<bool> alive = alive_;
    s.resources->fetch({table, scripture::infoPathOf(scripture::kEnglishBiblePath)}, [this, alive](Result<void> got) {
        if (alive.expired()) return;
        fetchingEnglish_ = false;
        if (got) {
            englishArrived_ = true;
        } else {
            englishMissing_ = got.error();
            services().log->line("the English Bible could not be fetched: " + got.error());
        }
        ++bibleChanges;
    });
}

std::string Manager::englishBibleUnreachable(int language) {
    static const char* const lines[3] = {
        "A Bíblia em inglês precisa da internet uma vez. O texto segue em espanhol.",
        "The English Bible needs the network once. The text stays in Spanish.",
        "La Biblia en inglés necesita internet una vez. El texto sigue en español."};
    return lines[language < 0 || language > 2 ? 0 : language];
}

BibleIndex& Manager::bibleIndex() {
    if (!bibleIndex_) bibleIndex_ = std::make_unique<BibleIndex>();
    return *bibleIndex_;
}

// Drops everything made from the Bible that was read (the reading under way, the search index and its
// results, the text, its label), so that the next ask reads the Bible in use again.
void Manager::forgetBible() {
    reading_.abandon();
    if (bibleIndex_) bibleIndex_->reset();
    buscaBiblia.reset();
    scripture_.reset();
    bibleLabel_.reset();
    textsRead_ = false;
}

}  // namespace quorane
