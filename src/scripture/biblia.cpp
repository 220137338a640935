/*
 * Runs the Bible reader's screen, with its three tabs for books, chapters and reading. start()
 * opens at once or waits in OpenWhenRead; open() then goes to the passage another screen asked
 * for, the place last read, or the book list. Chapters open through showChapter, which sets livro
 * and capitulo, rebuilds the verse elements and may start ScrollTo to reach a verse over the next
 * frames. update() keeps topVerse_ in step with the scrolling, and savePlace writes that value to
 * the settings, from which the next opening starts.
 */
#include "scripture/biblia.h"

#include <algorithm>
#include <cmath>

#include "core/manager.h"
#include "platform/log.h"
#include "platform/services.h"
#include "platform/settings.h"
#include "scripture/book_names.h"
#include "scripture/marcas_biblia.h"
#include "scripture/scripture.h"

namespace quorane {
namespace {

// These are the values of the tab animator's "Aba" integer, which aba() reads back, so they cannot
// be renumbered here alone.
enum Aba { kLivros = 0, kCapitulos = 1, kLeitura = 2 };

// The text sizes: the verse's own font, its number's, and where the number sits.
struct TextSize {
    float verse, number, numberY;
};
// Indexed by tamanho. The index itself is what the settings keep, so a new order would change what
// a stored choice means.
constexpr TextSize kSizes[Biblia::kTamanhos] = {{38, 26, 12}, {46, 30, 14}, {58, 36, 18}};
constexpr int kDefaultSize = 1;

// A horizontal swipe: this far across, and clearly more across than down.
constexpr float kSwipeDistance = 160;
// The verse opened at shows marked this long, then fades within kHighlightFade.
constexpr double kHighlightHold = 1.6;
constexpr double kHighlightFade = 0.8;
const Color kHighlight{0.95f, 0.80f, 0.40f, 0.45f};
// Room left above the verse scrolled to.
constexpr float kAboveVerse = 24;
// Opened before the Bible is read: how long the reader waits before it says it is opening it.
constexpr double kLoadingAfter = 0.25;

// This table and the word tables below share one order: Portuguese, English, Spanish. Each is
// indexed by language() clamped to 0..2.
const char* const kTitle[] = {"Bíblia", "Bible", "Biblia"};
// The second index is 0 for a single chapter and 1 for any other count.
const char* const kChapterWord[][2] = {{"capítulo", "capítulos"}, {"chapter", "chapters"}, {"capítulo", "capítulos"}};
const char* const kNextWord[] = {"Próximo: ", "Next: ", "Siguiente: "};
const char* const kSizeWord[][Biblia::kTamanhos] = {
    {"Texto pequeno", "Texto médio", "Texto grande"},
    {"Small text", "Medium text", "Large text"},
    {"Texto pequeño", "Texto mediano", "Texto grande"}};
const char* const kSizeTitle[] = {"Tamanho do texto", "Text size", "Tamaño del texto"};

// Book and chapter entries are named by their number when they are built, and a tap reads it back
// here. 0 stands for no element or a name that is no number.
int numberIn(const Element* e) {
    if (!e) return 0;
    return parseDecimal(e->name).value_or(0);
}

}  // namespace

Biblia::Biblia() = default;
Biblia::~Biblia() = default;

// The request waits in the manager until open() takes it in the Biblia scene, with the caller's
// scene name for the way back. Without a manager the scene still loads, but opens as it would on
// its own.
void Biblia::abrirEm(Screen& from, int livro, int capitulo, int versiculo) {
    if (!from.manager) from.findHub();
    if (from.manager)
        from.manager->abrirBiblia = Manager::PassagemBiblia{livro, capitulo, versiculo, from.scenes().sceneName()};
    from.LoadScene("Biblia");
}

void Biblia::describe(Reflect& r) {
    describeConventions(r, kTransition | kToast | kTabs);
    r.field("TituloTxt", TituloTxt);
    r.field("BibliaNomeTxt", BibliaNomeTxt);
    r.field("ContinuarCard", ContinuarCard);
    r.field("ContinuarTxt", ContinuarTxt);
    r.field("parentAntigo", parentAntigo);
    r.field("parentNovo", parentNovo);
    r.field("tituloNovo", tituloNovo);
    r.field("LivroPrefab", LivroPrefab);
    r.field("rolagemCapitulos", rolagemCapitulos);
    r.field("CapitulosTxt", CapitulosTxt);
    r.field("parentCapitulos", parentCapitulos);
    r.field("CapituloPrefab", CapituloPrefab);
    r.field("rolagemLeitura", rolagemLeitura);
    r.field("parentVersos", parentVersos);
    r.field("VersoPrefab", VersoPrefab);
    r.field("btnAnterior", btnAnterior);
    r.field("btnProximo", btnProximo);
    r.field("btnProximoFim", btnProximoFim);
    r.field("ProximoTxt", ProximoTxt);
    r.field("painelTamanho", painelTamanho);
    r.field("opcoesTamanho", opcoesTamanho);
    r.field("semBiblia", semBiblia);
    r.field("carregando", carregando);
    r.field("livro", livro);
    r.field("capitulo", capitulo);
    r.field("tamanho", tamanho);
    r.field("volta", volta);
    r.op("Abrir", &Biblia::Abrir);
    r.op("AbrirLivro", &Biblia::AbrirLivro);
    r.op("AbrirCapitulo", &Biblia::AbrirCapitulo);
    r.op("Continuar", &Biblia::Continuar);
    r.op("Proximo", &Biblia::Proximo);
    r.op("Anterior", &Biblia::Anterior);
    r.op("Livros", &Biblia::Livros);
    r.op("AbrirTamanhos", &Biblia::AbrirTamanhos);
    r.op("FecharTamanhos", &Biblia::FecharTamanhos);
    r.op("Tamanho", &Biblia::Tamanho);
    r.op("Voltar", &Biblia::Voltar);
    r.op("Buscar", &Biblia::Buscar);
}

void Biblia::showState(StateView& s) {
    s.value("versiculoNoTopo", [this] { return nlohmann::json(versiculoNoTopo()); });
    s.value("gradeLivro", gradeLivro_);
    s.value("destaque", destaque_);
}

// findHub comes first, since the label and the choice between waiting and opening both depend on
// the manager.
void Biblia::start() {
    findHub();
    incomingTransition();
    const platform::Settings* settings = services().settings;
    // Clamped because the value indexes kSizes and kSizeWord: with three sizes, a stored 7 becomes
    // 2.
    tamanho = settings && settings->hasKey(kTamanhoSetting)
                  ? std::clamp(settings->getInt(kTamanhoSetting), 0, kTamanhos - 1)
                  : kDefaultSize;
    if (BibliaNomeTxt && manager) {
        const auto& label = manager->bibleLabel();
        BibliaNomeTxt->setText(label.title.empty() ? kTitle[std::clamp(language(), 0, 2)] : label.title);
    }
    animatorOf(painelTamanho).setBool("Open", false);
    if (manager && manager->readTextsAway()) {
        // Opened before the Bible was read: the header shows at once, the books or the chapter once it is.
        startSequence(OpenWhenRead());
        return;
    }
    open();
}

// Needs a manager, which start() checks before starting it. Both waits also end when the reading
// stops without the texts being read, so that open() still runs and shows what there is.
Sequence Biblia::OpenWhenRead() {
    const Manager* hub = manager;
    const Scenes* scenes = &this->scenes();
    const double since = scenes->time();
    // A short wait shows nothing; a longer one says the Bible is being opened.
    co_await Until([hub, scenes, since] {
        return hub->dayTextsRead() || !hub->readingTexts() || scenes->time() - since >= kLoadingAfter;
    });
    // Checked again because the first wait ends for either reason: with the texts read in 0.1 s,
    // nothing is shown.
    if (carregando && !hub->dayTextsRead() && hub->readingTexts()) carregando->setActive(true);
    co_await Until([hub] { return hub->dayTextsRead() || !hub->readingTexts(); });
    if (carregando) carregando->setActive(false);
    open();
}

// The order matters: buildBooks writes the names that loadBookNames gathers, and the book list is
// built even when a chapter opens first, so that going back finds it ready.
void Biblia::open() {
    loadBookNames();
    buildBooks();

    if (manager && manager->abrirBiblia) {
        // Another screen asked for a passage: it opens there, and back returns to that screen.
        const Manager::PassagemBiblia asked = *manager->abrirBiblia;
        // Cleared once copied, or the next visit to this screen would open the same passage again.
        manager->abrirBiblia.reset();
        volta = asked.volta.empty() ? "Home" : asked.volta;
        // Makes Voltar leave the screen from the reading tab instead of going back to the lists.
        deFora_ = true;
        // A verse of 0 asks for the chapter alone: it opens at the top with nothing marked.
        if (const auto place = nearest({asked.livro, asked.capitulo, asked.versiculo})) {
            showChapter(place->livro, place->capitulo, asked.versiculo > 0 ? place->versiculo : 0, asked.versiculo > 0);
            return;
        }
        services().log->line("Biblia: a passagem pedida não está na Bíblia: livro " + std::to_string(asked.livro) +
                             ", capítulo " + std::to_string(asked.capitulo));
        // Back from a chapter now goes through the lists again, but volta is kept, so leaving the
        // book list still returns to the screen that asked.
        deFora_ = false;
    }
    // The place last read opens again; the book list is a step back.
    if (const auto stored = storedPlace()) {
        if (const auto place = nearest(*stored)) {
            abaAntes_ = kLivros;
            showChapter(place->livro, place->capitulo, place->versiculo > 1 ? place->versiculo : 0, false);
            return;
        }
    }
    showBooks();
}

void Biblia::onDestroy() {
    savePlace();  // the verse last seen at the top: the elements may be gone already
}

// On phones a paused app may be ended without further notice, so the place is kept now and not
// only in onDestroy.
void Biblia::onApplicationPause(bool paused) {
    if (paused) savePlace();
}

// Looks the Bible up once and may return null. Without a manager the screen makes its own
// Scripture and keeps it in own_, which loadBookNames also asks for names.
const BibleText* Biblia::bible() {
    if (!bibleRead_) {
        // Set before the lookup, so that a missing Bible is remembered too and not looked for
        // again on each call.
        bibleRead_ = true;
        if (manager) {
            bible_ = manager->scripture().bible();
        } else {
            own_ = std::make_unique<Scripture>(*services().resources, *services().xml, *services().log);
            bible_ = own_->bible();
        }
    }
    return bible_;
}

void Biblia::loadBookNames() {
    // This call must come first: without a manager it is what makes own_, used below.
    const BibleText* b = bible();
    const std::size_t count = b ? std::size_t(b->bookCount()) : 0;
    names_.clear();
    // The Bible's own language, where the app knows its names; else the app's own names.
    if (manager) names_ = bible::bookNamesIn(manager->bibleLabel().language);
    if (names_.size() < count) names_ = manager ? manager->scripture().books() : own_->books();
    // From here on every book has a name, if only its number: a 70th book with 66 names known is
    // called "70".
    for (std::size_t i = names_.size(); i < count; ++i) names_.push_back(std::to_string(i + 1));
}

std::string Biblia::nomeLivro(int book) const {
    if (book < 1 || std::size_t(book) > names_.size()) return std::to_string(book);
    return names_[std::size_t(book) - 1];
}

// Each entry is named with its book number, which AbrirLivro reads back. The number cannot be
// taken from the entry's place in the list, because books without chapters get no entry.
void Biblia::buildBooks() {
    const BibleText* b = bible();
    const int count = b ? b->bookCount() : 0;
    for (Element* p : {parentAntigo, parentNovo})
        if (p) scenes().clearChildren(*p);
    if (semBiblia) semBiblia->setActive(count == 0);
    const bool newTestament = count >= bible::kFirstNewTestamentBook;
    if (tituloNovo) tituloNovo->setActive(newTestament);
    if (!LivroPrefab) return;
    for (int n = 1; n <= count; ++n) {
        if (b->chapterCount(n) == 0) continue;
        Element* parent = n >= bible::kFirstNewTestamentBook ? parentNovo : parentAntigo;
        if (!parent) continue;
        Element& entry = scenes().instantiate(*LivroPrefab, *parent, std::to_string(n));
        entry.setActive(true);
        if (Element* name = entry.find("LivroNome")) name->setText(nomeLivro(n));
    }
}

// The animator holds the current tab. Without Abas this is always the book list, so update() then
// ignores swipes.
int Biblia::aba() const {
    return Abas ? animatorOf(Abas).getInteger("Aba") : kLivros;
}

// SetAba comes before showNavigation, which reads the tab back through aba() to decide on the
// buttons.
void Biblia::showBooks() {
    SetAba(kLivros);
    if (TituloTxt) TituloTxt->setText(kTitle[std::clamp(language(), 0, 2)]);
    showContinue();
    showNavigation();
}

// The stored place may come from another Bible, so it is fitted to this one first; the card hides
// when nothing is stored or this Bible lacks the book.
void Biblia::showContinue() {
    if (!ContinuarCard) return;
    const auto stored = storedPlace();
    const auto place = stored ? nearest(*stored) : std::nullopt;
    ContinuarCard->setActive(place.has_value());
    if (place && ContinuarTxt) ContinuarTxt->setText(nomeLivro(place->livro) + " " + std::to_string(place->capitulo));
}

// A book without chapters leaves the screen as it was.
void Biblia::showChapters(int book) {
    const BibleText* b = bible();
    const int chapters = b ? b->chapterCount(book) : 0;
    if (chapters == 0) return;
    // AbrirCapitulo gets only a chapter number from the tapped entry and takes the book from here.
    gradeLivro_ = book;
    if (parentCapitulos && CapituloPrefab) {
        scenes().clearChildren(*parentCapitulos);
        for (int c = 1; c <= chapters; ++c) {
            Element& entry = scenes().instantiate(*CapituloPrefab, *parentCapitulos, std::to_string(c));
            entry.setActive(true);
            entry.setText(std::to_string(c));
        }
    }
    const int lang = std::clamp(language(), 0, 2);
    if (CapitulosTxt) CapitulosTxt->setText(std::to_string(chapters) + " " + kChapterWord[lang][chapters == 1 ? 0 : 1]);
    if (TituloTxt) TituloTxt->setText(nomeLivro(book));
    // The same list serves all books, so it would otherwise keep the scroll of the one before.
    if (rolagemCapitulos) rolagemCapitulos->setScrollY(0);
    SetAba(kCapitulos);
    showNavigation();
}

// Opens a chapter at `verse`, where 0 means its top; `highlight` marks the verse for a moment. A
// chapter without verses changes nothing, so livro and capitulo always keep naming the chapter on
// screen.
void Biblia::showChapter(int book, int chapter, int verse, bool highlight) {
    const BibleText* b = bible();
    const int verses = b ? b->verseCount(book, chapter) : 0;
    if (verses == 0) return;
    livro = book;
    capitulo = chapter;
    gradeLivro_ = book;
    // A ScrollTo still running for the previous chapter holds one of the elements about to be
    // removed. It compares this number with its own copy after each wait and stops, so the two
    // fields below are reset here on its behalf.
    ++generation_;
    scrolling_ = false;
    destaque_ = 0;
    // Emptied before clearChildren, so that no pointer to a removed element stays in the list.
    versos_.clear();
    if (parentVersos && VersoPrefab) {
        scenes().clearChildren(*parentVersos);
        versos_.reserve(std::size_t(verses));
        const TextSize& size = kSizes[tamanho];
        for (int v = 1; v <= verses; ++v) {
            Element& e = scenes().instantiate(*VersoPrefab, *parentVersos, std::to_string(v));
            std::string text = b->verse(book, chapter, v).value_or(std::string());
            // A verse the translation leaves out keeps its place (the later ones keep their numbers).
            e.setActive(!text.empty());
            e.setText(std::move(text));
            e.setFontSize(size.verse);
            if (Element* n = e.find("VersoNumero")) {
                n->setText(std::to_string(v));
                n->setFontSize(size.number);
                n->setY(size.numberY);
            }
            // Added even when hidden, so that verse v is always at index v - 1; ScrollTo and
            // versiculoNoTopo count on it.
            versos_.push_back(&e);
        }
    }
    if (TituloTxt) TituloTxt->setText(nomeLivro(book) + " " + std::to_string(chapter));
    if (rolagemLeitura) rolagemLeitura->setScrollY(0);
    // Read before SetAba changes it. Turning from chapter to chapter leaves it alone, so back
    // still leads to the list the reader came from.
    if (aba() != kLeitura) abaAntes_ = aba();
    SetAba(kLeitura);
    showNavigation();
    // Set directly, as the new elements have no layout to measure yet. 0 becomes 1, and 99 in a
    // chapter of 31 verses becomes 31.
    topVerse_ = std::clamp(verse, 1, verses);
    savePlace();
    // Verse 1 needs no scrolling, but marking it still goes through ScrollTo.
    if (verse > 1 || highlight) startSequence(ScrollTo(topVerse_, highlight));
}

// Waits for the layout, scrolls to the verse and then, if asked, marks it and fades the mark. The
// chapter can change during any wait, so generation_ must be compared before `e` is used again.
Sequence Biblia::ScrollTo(int verse, bool highlight) {
    const int generation = generation_;
    if (std::size_t(verse) > versos_.size() || !rolagemLeitura) co_return;
    Element* e = versos_[std::size_t(verse) - 1];
    // The verses have their places once a layout pass has seen them on the reading tab: the pass that ends
    // the frame after this one at the latest (a change made between two frames is laid out at the end of
    // the next one).
    scrolling_ = true;
    co_await NextFrame();
    co_await NextFrame();
    // Waits up to 8 frames more for the verse to have a height, and then goes on regardless. The
    // generation is tested first because `e` may be gone.
    for (int i = 0; i < 8 && generation == generation_ && e->rect.h <= 0; ++i) co_await NextFrame();
    // scrolling_ is not touched here: showChapter has already reset it, and it may now belong to a
    // newer ScrollTo.
    if (generation != generation_) co_return;
    // Until now update() left topVerse_ at the target; measured earlier, an unscrolled chapter
    // would have reported verse 1.
    scrolling_ = false;
    if (verse > 1) {
        // Adding the current scroll makes the result independent of it. With the view at 200, a
        // verse at 900 unscrolled gives 900 - 200 + 0 - 24 = 676, and the same verse at 600 after
        // scrolling 300 gives 600 - 200 + 300 - 24 = 676.
        const float top = e->rect.y - rolagemLeitura->rect.y + rolagemLeitura->scrollY() - kAboveVerse;
        rolagemLeitura->setScrollY(std::max(0.f, top));
    }
    if (!highlight) co_return;
    const Color was = e->color();
    e->setColor(kHighlight);
    destaque_ = verse;
    co_await Wait(kHighlightHold);
    const double from = scenes().time();
    while (generation == generation_) {
        // Runs from 0 to 1 over the fade: 0.4 s into 0.8 s gives 0.5, halfway back to the old
        // colour. The min keeps a late frame from overshooting.
        const float t = float(std::min(1.0, (scenes().time() - from) / kHighlightFade));
        e->setColor(Color{kHighlight.r + (was.r - kHighlight.r) * t, kHighlight.g + (was.g - kHighlight.g) * t,
                          kHighlight.b + (was.b - kHighlight.b) * t, kHighlight.a + (was.a - kHighlight.a) * t});
        if (t >= 1) break;
        co_await NextFrame();
    }
    // After a change of chapter the field belongs to the new one and must not be cleared from
    // here.
    if (generation == generation_) destaque_ = 0;
}

// The number of the verse at the top of the view, or 0 when no verses are shown.
int Biblia::versiculoNoTopo() const {
    if (versos_.empty() || !rolagemLeitura) return 0;
    // Answered without measuring, so it holds even before the first layout.
    if (rolagemLeitura->scrollY() <= 0) return 1;
    const float top = rolagemLeitura->rect.y;
    for (std::size_t i = 0; i < versos_.size(); ++i) {
        const Element* e = versos_[i];
        // The line is set kAboveVerse below the view's top to match the gap ScrollTo leaves. With
        // the view at 200 the line is at 224: a verse ending at 220 is passed over, and the next
        // one, ending at 300, is the answer.
        if (e->active() && e->rect.y + e->rect.h > top + kAboveVerse) return int(i) + 1;
    }
    return int(versos_.size());
}

// Works from the tab, livro and capitulo, so it must run after all three are set.
void Biblia::showNavigation() {
    const bool reading = aba() == kLeitura && livro > 0;
    const BibleText* b = bible();
    const int count = b ? b->bookCount() : 0;
    const bool hasPrevious = reading && (capitulo > 1 || livro > 1);
    const bool hasNext = reading && (capitulo < (b ? b->chapterCount(livro) : 0) || livro < count);
    if (btnAnterior) btnAnterior->setActive(hasPrevious);
    if (btnProximo) btnProximo->setActive(hasNext);
    if (btnProximoFim) btnProximoFim->setActive(hasNext);
    // hasNext is never true without a Bible, as both counts are then 0, so `b` can be used here.
    if (hasNext && ProximoTxt) {
        const bool sameBook = capitulo < b->chapterCount(livro);
        const int nextBook = sameBook ? livro : livro + 1;
        ProximoTxt->setText(std::string(kNextWord[std::clamp(language(), 0, 2)]) + nomeLivro(nextBook) + " " +
                            std::to_string(sameBook ? capitulo + 1 : 1));
    }
}

// Fits the book and chapter to this Bible and leaves the verse to showChapter's clamp. A verse of
// 0 opens the chapter unmarked.
void Biblia::Abrir(int book, int chapter, int verse) {
    if (const auto place = nearest({book, chapter, verse})) showChapter(place->livro, place->capitulo, verse, verse > 0);
}

// The tap may come from a part inside the entry, so it climbs until the parent is one of the two
// lists; that element carries the book number.
void Biblia::AbrirLivro(Element* box) {
    Element* e = box;
    while (e && e->parent && e->parent != parentAntigo && e->parent != parentNovo) e = e->parent;
    const int book = numberIn(e);
    if (book > 0) showChapters(book);
}

// Expects the entry itself, as there is no climbing here; it does nothing until showChapters or
// showChapter has set a book.
void Biblia::AbrirCapitulo(Element* box) {
    const int chapter = numberIn(box);
    if (chapter > 0 && gradeLivro_ > 0) showChapter(gradeLivro_, chapter, 0, false);
}

void Biblia::Continuar() {
    if (const auto stored = storedPlace())
        if (const auto place = nearest(*stored))
            showChapter(place->livro, place->capitulo, place->versiculo > 1 ? place->versiculo : 0, false);
}

// Moves to the next chapter, or to chapter 1 of the next book that has any. After the last one
// nothing happens.
void Biblia::Proximo() {
    const BibleText* b = bible();
    if (!b || livro == 0) return;
    if (capitulo < b->chapterCount(livro)) {
        showChapter(livro, capitulo + 1, 0, false);
        return;
    }
    for (int next = livro + 1; next <= b->bookCount(); ++next)
        if (b->chapterCount(next) > 0) {
            showChapter(next, 1, 0, false);
            return;
        }
}

// From the first chapter it goes to the last chapter of the nearest earlier book that has any:
// from chapter 1 of book 2, with 50 chapters in book 1, it opens chapter 50, at its top.
void Biblia::Anterior() {
    const BibleText* b = bible();
    if (!b || livro == 0) return;
    if (capitulo > 1) {
        showChapter(livro, capitulo - 1, 0, false);
        return;
    }
    for (int previous = livro - 1; previous >= 1; --previous)
        if (const int chapters = b->chapterCount(previous); chapters > 0) {
            showChapter(previous, chapters, 0, false);
            return;
        }
}

// Saved first, because showBooks reads the stored place for the continue card, which then names
// the chapter just left.
void Biblia::Livros() {
    savePlace();
    showBooks();
}

// The colours are set at each opening, so they follow the size now in use.
void Biblia::AbrirTamanhos() {
    for (int i = 0; i < int(opcoesTamanho.size()); ++i)
        if (Element* o = opcoesTamanho[std::size_t(i)]) {
            o->setColor(Color::parse(i == tamanho ? "#3F4E8C" : "#F6F1E9"));
            o->setTextColor(Color::parse(i == tamanho ? "#FFFFFF" : "#2B2D42"));
        }
    animatorOf(painelTamanho).setBool("Open", true);
}

void Biblia::FecharTamanhos() {
    animatorOf(painelTamanho).setBool("Open", false);
}

// The panel closes before the early return, so choosing the current size still closes it.
void Biblia::Tamanho(int i) {
    i = std::clamp(i, 0, kTamanhos - 1);
    FecharTamanhos();
    if (i == tamanho) return;
    // The verse at the top stays at the top in the new size.
    const int top = aba() == kLeitura ? topVerse_ : 0;
    tamanho = i;
    if (services().settings) services().settings->setInt(kTamanhoSetting, tamanho);
    // Must come before ScrollTo, which measures the verse after the new size has been laid out.
    applySize();
    if (top > 1) startSequence(ScrollTo(top, false));
    // The size shows at once; one that could not be kept for the next start says so instead.
    if (services().settings && !saveWritten(services().settings->lastWrite())) return;
    const int lang = std::clamp(language(), 0, 2);
    Toast(kSizeTitle[lang], kSizeWord[lang][tamanho]);
}

// Restyles the elements in place instead of rebuilding them, so versos_ stays valid and a mark
// still fading goes on. It must set the same sizes as showChapter.
void Biblia::applySize() {
    const TextSize& size = kSizes[tamanho];
    for (Element* e : versos_) {
        e->setFontSize(size.verse);
        if (Element* n = e->find("VersoNumero")) {
            n->setFontSize(size.number);
            n->setY(size.numberY);
        }
    }
}

// Reads back what savePlace writes: "43:3:16" gives book 43, chapter 3, verse 16. Text without
// exactly three parts, with a part that is no number, or with a book or chapter below 1 counts as
// nothing stored.
std::optional<Biblia::Lugar> Biblia::storedPlace() const {
    const std::string text = services().settings ? services().settings->getString(kLugarSetting) : std::string();
    if (text.empty()) return std::nullopt;
    std::vector<std::string> numbers;
    std::size_t start = 0;
    while (true) {
        const auto colon = text.find(':', start);
        numbers.push_back(text.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    if (numbers.size() != 3) return std::nullopt;
    const auto b = parseDecimal(numbers[0]), c = parseDecimal(numbers[1]), v = parseDecimal(numbers[2]);
    if (!b || !c || !v || *b < 1 || *c < 1) return std::nullopt;
    return Lugar{*b, *c, *v};
}

// Gives the closest place this Bible has: chapter 200 of a book with 150 becomes 150. The book is
// not replaced; one that is missing or has no chapters gives nothing.
std::optional<Biblia::Lugar> Biblia::nearest(const Lugar& place) {
    const BibleText* b = bible();
    if (!b || place.livro < 1 || place.livro > b->bookCount()) return std::nullopt;
    const int chapters = b->chapterCount(place.livro);
    if (chapters == 0) return std::nullopt;
    Lugar out = place;
    out.capitulo = std::clamp(place.capitulo, 1, chapters);
    // Done after the chapter is settled, since the verse count depends on it. 0 is let through, as
    // it means no verse in particular.
    out.versiculo = std::clamp(place.versiculo, 0, b->verseCount(place.livro, out.capitulo));
    return out;
}

// livro is 0 until a chapter has been opened, so a visit to the lists alone does not overwrite the
// place kept earlier.
void Biblia::savePlace() {
    if (livro == 0 || capitulo == 0 || !services().settings) return;
    const int verse = std::max(1, topVerse_);
    const std::string text = std::to_string(livro) + ":" + std::to_string(capitulo) + ":" + std::to_string(verse);
    if (lastSaved_ && *lastSaved_ == text) return;
    lastSaved_ = text;
    // Compared with the stored text too, so that reopening the same place in a new visit writes
    // nothing.
    if (services().settings->getString(kLugarSetting) != text) services().settings->setString(kLugarSetting, text);
}

void Biblia::update(float) {
    // Dropping the swipe here keeps a touch begun on the reading tab from turning a chapter later.
    if (aba() != kLeitura || !rolagemLeitura) {
        swipe_ = false;
        return;
    }
    // The max covers a chapter without verse elements, for which versiculoNoTopo gives 0.
    if (!scrolling_) topVerse_ = std::max(1, versiculoNoTopo());
    // A horizontal swipe over the chapter turns to the next (leftwards) or the previous one.
    if (animatorOf(painelTamanho).getBool("Open")) {
        swipe_ = false;
        return;
    }
    const int n = scenes().touchCount();
    for (int i = 0; i < n; ++i) {
        const Touch t = scenes().touch(i);
        if (t.phase == TouchPhase::Began) {
            // Only a touch that begins inside the reading area can become a swipe.
            swipe_ = rolagemLeitura->rect.contains(t.x, t.y);
            swipeX_ = t.x;
            swipeY_ = t.y;
        } else if (t.phase == TouchPhase::Ended && swipe_) {
            swipe_ = false;
            const float dx = t.x - swipeX_, dy = t.y - swipeY_;
            // With dx = -200, dy = 60 turns the chapter, as 200 reaches both 160 and 120; dy = 110
            // would need 220, so it is left as scrolling.
            if (std::fabs(dx) < kSwipeDistance || std::fabs(dx) < 2 * std::fabs(dy)) continue;
            if (dx < 0) Proximo();
            else Anterior();
            // Stops after one turn, so two fingers lifted in the same frame do not skip a chapter.
            return;
        }
    }
}

void Biblia::Buscar() {
    if (aba() == kLeitura) savePlace();
    LoadScene("BuscaBiblia");
}

// Each press undoes one thing, the nearest first: a selection, the size panel, the tab, and last
// the screen. A chapter opened from the grid thus goes back to the grid, then to the books, then
// to volta.
void Biblia::Voltar() {
    // Verses selected for marking are let go first.
    if (auto* marcas = scenes().findObjectOfType<MarcasBiblia>(); marcas && marcas->Limpar()) return;
    if (animatorOf(painelTamanho).getBool("Open")) {
        FecharTamanhos();
        return;
    }
    switch (aba()) {
        case kLeitura:
            savePlace();
            if (!deFora_) {
                // gradeLivro_ follows the chapter on screen, so after reading on from book 1 into
                // book 2 the grid shows book 2.
                if (abaAntes_ == kCapitulos && gradeLivro_ > 0) showChapters(gradeLivro_);
                else showBooks();
                return;
            }
            break;
        case kCapitulos:
            showBooks();
            return;
        default:
            break;
    }
    // Repeats the save made for the reading tab at no cost, since savePlace skips a place it has
    // just written.
    savePlace();
    LoadScene(volta.empty() ? "Home" : volta);
}

}  // namespace quorane
