#include "core/manager.h"

#include "core/records/record_file.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/permissions.h"
#include "platform/resources.h"
#include "platform/services.h"
#include "scripture/bible_import.h"
#include "scripture/bible_index.h"
#include "scripture/scripture.h"

namespace quorane {

Manager::Manager() = default;
Manager::~Manager() = default;

void Manager::awake() {
    auto& s = services();
    awake_ = true;
    // 1. Render at up to 300 frames per second.
    scenes().setTargetFrameRate(300);
    // 2. The media folders.
    const std::string data = s.files->dataPath();
    for (const char* folder : {"/Fotos/Livro/", "/Fotos/Metas/", "/Sons/Meditation/"})
        if (!s.files->dirExists(data + folder)) s.files->createDir(data + folder);
    // 3. One hub only: a hub that survives from an earlier screen stays, a newcomer goes.
    _MG = scenes().findWithTag("Manager");
    if (_MG.size() >= 2)
        scenes().destroy(element());
    else
        scenes().dontDestroyOnLoad(element());
    dados.Transitions = defaultTransitions_;
    // 4. The day index.
    idDia = s.clock->now().dayOfYear();
    LoadJejum();
    // The day's texts (the advice, the book list, the verse of the day) are read away from the frame: reading
    // the Bible would hold up the first frame (dayTexts()).
    if (_MG.size() < 2) startSequence(ReadDayTextsLater());  // a newcomer that goes reads nothing
    LoadManager();
    LoadRelogio();
    // The English Bible, where the platform fetches it when first needed and the app is in English.
    if (_MG.size() < 2) fetchEnglishBible();
    // 10. Ask for the notification permission; the answer is not awaited.
    const char* permission = "android.permission.POST_NOTIFICATIONS";
    if (!s.permissions->has(permission)) s.permissions->request(permission);
}

void Manager::LoadJejum() {
    auto fast = RecordFile<JejumManager>(services()).load();
    if (!fast) return;
    // The comparison is strict: a fast whose end equals the present moment no longer counts as
    // running.
    Jejuando = fast->Termino > services().clock->now();
}

// What the reading task hands back: the scripture resources with the day's texts looked up.
struct Manager::DayRead {
    std::unique_ptr<Scripture> scripture;
    std::string bilhete;
    std::vector<std::string> books;
    VerseOfTheDay verse;
};

// The reading starts once the first frame is drawn, so that it does not compete with it.
Sequence Manager::ReadDayTextsLater() {
    co_await NextFrame();
    co_await NextFrame();
    // A screen that has read the Bible already (through scripture()) has the rest read from it on demand.
    if (!textsRead_ && !scripture_ && !reading_.running()) readDayTexts();
}

bool Manager::readTextsAway() {
    if (textsRead_) return false;
    if (!reading_.running() && !scripture_ && awake_) readDayTexts();
    return reading_.running();
}

void Manager::readDayTexts() {
    auto& s = services();
    if (!s.tasks || !s.resources || !s.xml || !s.log) return;  // read when first asked for
    ScripturePaths paths;
    paths.bible = pathRead_ = biblePath();
    paths.bibleTable = scripture::tablePathOf(paths.bible);
    paths.books = Livros;
    paths.references = Versiculo;
    paths.advice = Bilhete;
    const int day = idDia;
    reading_.start(
        *s.tasks,
        [resources = s.resources, xml = s.xml, log = s.log, paths,
         day](platform::TaskProgress&) -> Result<std::shared_ptr<DayRead>> {
            auto read = std::make_shared<DayRead>();
            read->scripture = std::make_unique<Scripture>(*resources, *xml, *log, paths);
            read->bilhete = read->scripture->dailyAdvice(day);
            read->books = read->scripture->books();
            read->verse = read->scripture->verseOfTheDay(day);
            return read;
        },
        [this](Result<std::shared_ptr<DayRead>> read) {
            if (read && *read && !textsRead_ && !scripture_) takeDayTexts(**read);
        });
}

void Manager::takeDayTexts(DayRead& read) {
    scripture_ = std::move(read.scripture);
    bilhete = std::move(read.bilhete);
    books = std::move(read.books);
    Livro = read.verse.Livro;
    Capitulo = read.verse.Capitulo;
    Verse = read.verse.Verse;
    VersiculoDia = std::move(read.verse.VersiculoDia);
    textsRead_ = true;
}

void Manager::update(float) {
    if (englishArrived_ && scenes().sceneName() == "Home") {
        englishArrived_ = false;
        LanguageChanged();
        ++bibleChanges;
    }
}

void Manager::LanguageChanged() {
    fetchEnglishBible();
    if (biblePath() == pathRead_ || pathRead_.empty()) {
        bibleLabel_.reset();
        return;
    }
    forgetBible();
    readDayTexts();
}

void Manager::ReloadBible() {
    forgetBible();
    dayTexts();
}

Manager& Manager::dayTexts() {
    if (!textsRead_ && awake_) {
        reading_.abandon();
        textsRead_ = true;
        LoadBilhete();
        LoadBible();
    }
    return *this;
}

// The loaders leave their values alone when a file is absent, so the flags and the record are
// reset first. Otherwise a restore without a fast would keep `Jejuando` true from the earlier
// data.
void Manager::ReloadRecords() {
    Jejuando = false;
    Relogio = false;
    dados = Geral{};
    dados.Transitions = defaultTransitions_;
    ViewStory = dados.ViewStory;
    LoadJejum();
    LoadManager();
    LoadRelogio();
}

void Manager::LoadBilhete() {
    bilhete = scripture().dailyAdvice(idDia);
}

void Manager::LoadBible() {
    books = scripture().books();
    VerseOfTheDay v = scripture().verseOfTheDay(idDia);
    Livro = v.Livro;
    Capitulo = v.Capitulo;
    Verse = v.Verse;
    VersiculoDia = v.VersiculoDia;
}

void Manager::LoadManager() {
    auto geral = RecordFile<Geral>(services()).load();
    if (!geral) return;
    dados = *geral;
    ViewStory = dados.ViewStory;
    Transition = dados.Transitions;
}

void Manager::LoadRelogio() {
    auto clock = RecordFile<RelogioList>(services()).load();
    if (!clock) return;
    // Calendar dates are compared, not elapsed time: a clock record of 23:50 no longer counts at
    // 00:10, twenty minutes later.
    Relogio = clock->Proposito.data.date() == services().clock->now().date();
}

Result<void> Manager::SaveGeral() { return RecordFile<Geral>(services()).save(dados); }

}  // namespace quorane
