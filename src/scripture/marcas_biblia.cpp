/*
 * Adds verse selection, highlights and bookmarks to the chapter open in the reader. update()
 * notices a new chapter or rebuilt verses and empties the selection, Selecionar() toggles single
 * verses, and showLooks() and showBar() redraw from selection_ and marks_ after a change. Actions
 * that alter marks first copy marks_, then edit it and give the copy to saved(), which writes the
 * file and either clears the selection or puts the copy back. Copying and sharing build their text
 * from the selection and clear it only on success.
 */
#include "scripture/marcas_biblia.h"

#include <algorithm>
#include <memory>

#include "core/manager.h"
#include "core/plugin.h"
#include "core/records/record_file.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/services.h"
#include "platform/system.h"
#include "scripture/biblia.h"
#include "scripture/marcadores.h"
#include "scripture/scripture.h"

namespace quorane {
namespace {

// A selected verse: a frame in the app's blue, and a light blue where it has no highlight of its own.
const Color kSelectedBorder = Color::parse("#3F4E8C");
const Color kSelectedPlain = Color::parse("#E6ECFF");
constexpr float kSelectedBorderWidth = 4;
constexpr float kBarRoom = 440;

// In these tables the row is the language index, clamped to 0 to 2: Portuguese, English, Spanish.
// The columns are the toast's title and message, so a new row must keep that order.
const char* const kCopied[][2] = {{"Copiado", "O versículo está na área de transferência."},
                                  {"Copied", "The verse is on the clipboard."},
                                  {"Copiado", "El versículo está en el portapapeles."}};
const char* const kNotCopied[][2] = {{"Não foi possível copiar", "Tente de novo."},
                                     {"Could not copy", "Try again."},
                                     {"No se pudo copiar", "Inténtalo de nuevo."}};
const char* const kShared[][2] = {{"Texto copiado", "Cole onde quiser compartilhar."},
                                  {"Text copied", "Paste it wherever you want to share it."},
                                  {"Texto copiado", "Pégalo donde quieras compartirlo."}};
// The second column is used when every selected verse already has a bookmark, as the button then
// removes them.
const char* const kBookmark[][2] = {{"Marcar", "Desmarcar"}, {"Bookmark", "Remove"}, {"Marcar", "Desmarcar"}};

}  // namespace

void MarcasBiblia::describe(Reflect& r) {
    r.field("barraSelecao", barraSelecao);
    r.field("SelecaoTxt", SelecaoTxt);
    r.field("CorDestaque", CorDestaque);
    r.field("btnSemCor", btnSemCor);
    r.field("btnMarcar", btnMarcar);
    r.field("btnCopiar", btnCopiar);
    r.field("btnCompartilhar", btnCompartilhar);
    r.op("Selecionar", &MarcasBiblia::Selecionar);
    r.op("Destacar", &MarcasBiblia::Destacar);
    r.op("RemoverDestaque", &MarcasBiblia::RemoverDestaque);
    r.op("Marcar", &MarcasBiblia::Marcar);
    r.op("Copiar", &MarcasBiblia::Copiar);
    r.op("Compartilhar", &MarcasBiblia::Compartilhar);
    // Wrapped because Limpar() returns a bool, which has no use here.
    r.op("Limpar", [](MarcasBiblia& m) { m.Limpar(); });
    r.op("AbrirMarcadores", &MarcasBiblia::AbrirMarcadores);
}

void MarcasBiblia::showState(StateView& s) {
    s.value("selecao", [this] { return nlohmann::json(selection_.verses); });
    s.value("marcas", [this] { return recordJson(AnyRecord{marks_.record()}); });
}

void MarcasBiblia::start() {
    reader_ = scenes().findObjectOfType<Biblia>();
    plugin_ = scenes().findObjectOfType<Plugin>();
    marks_ = VerseMarks::load(services());
    // Highlight colours count from 1, so swatch 0 shows colour 1. The loop stops at the shorter of
    // the swatches and the colours.
    for (std::size_t i = 0; i < CorDestaque.size() && i < std::size_t(VerseMarks::kColours); ++i)
        CorDestaque[i]->setColor(Color::parse(VerseMarks::highlightColour(int(i) + 1).hex));
    // The prefab's own colour is what a verse goes back to when it is neither highlighted nor
    // selected.
    if (reader_ && reader_->VersoPrefab) plain_ = reader_->VersoPrefab->color();
    endSpace_ = scenes().findElement("FimEspaco");
    // The resting height is remembered so that showBar() sets the spacer from it each time and the
    // extra room never adds up.
    if (endSpace_) endSpaceHeight_ = endSpace_->h();
    animatorOf(barraSelecao).setBool("Open", false);
}

// The reader rebuilds the verses when it opens a chapter: the looks follow, and the selection goes.
void MarcasBiblia::update(float) {
    if (!reader_ || !reader_->parentVersos) return;
    const Element* first = reader_->parentVersos->child(0);
    // Children already destroyed can still be listed after a rebuild, so the first live verse is
    // the one compared.
    for (std::size_t i = 0; first && first->destroyed; ++i) first = reader_->parentVersos->child(i + 1);
    // Book and chapter alone would miss the same chapter being rebuilt; a different first element
    // reveals it. The kept pointer is only compared, not followed.
    if (reader_->livro == shownBook_ && reader_->capitulo == shownChapter_ && first == shownFirst_) return;
    shownBook_ = reader_->livro;
    shownChapter_ = reader_->capitulo;
    shownFirst_ = first;
    selection_ = VerseSelection{shownBook_, shownChapter_, {}};
    showLooks();
    showBar();
}

const BibleText* MarcasBiblia::bible() {
    Manager* hub = reader_ ? reader_->manager : nullptr;
    return hub ? hub->scripture().bible() : nullptr;
}

// The identity joins title and language, so a title "A" in "pt" gives "A|pt" and differs from the
// same title in another language. Without a hub both parts are empty.
MarkBible MarcasBiblia::madeIn() {
    Manager* hub = reader_ ? reader_->manager : nullptr;
    if (!hub) return {};
    const auto& label = hub->bibleLabel();
    return {label.title + "|" + label.language, label.title};
}

// Climbs from the tapped element to the direct child of the verse container, whose name is the
// verse number. Returns 0 when there is no such verse, which Selecionar() turns away.
int MarcasBiblia::verseOf(Element* e) const {
    if (!reader_ || !reader_->parentVersos) return 0;
    while (e && e->parent != reader_->parentVersos) e = e->parent;
    if (!e || e->destroyed) return 0;
    const auto n = parseDecimal(e->name);
    return n ? *n : 0;
}

void MarcasBiblia::showLooks() {
    const BibleText* b = bible();
    if (!reader_ || !reader_->parentVersos || !b) return;
    const auto looks = marks_.chapterLooks(shownBook_, shownChapter_, *b);
    for (std::size_t i = 0; i < reader_->parentVersos->childCount(); ++i) {
        Element* e = reader_->parentVersos->child(i);
        if (e->destroyed) continue;
        const auto n = parseDecimal(e->name);
        if (!n || *n < 1) continue;
        // Verses count from 1 and looks from 0, so verse 5 reads looks[4]. A verse past the end
        // gets an empty look, without highlight or bookmark.
        const VerseMarks::Look look = std::size_t(*n) <= looks.size() ? looks[std::size_t(*n) - 1] : VerseMarks::Look{};
        const bool selected = selection_.has(*n);
        // A highlight wins over the selection tint, so a verse that is both keeps its highlight
        // and is shown as selected by the border alone.
        const Color colour = look.colour > 0 ? Color::parse(VerseMarks::highlightColour(look.colour).hex)
                             : selected      ? kSelectedPlain
                                             : plain_;
        e->setColor(colour);
        e->setBorderWidth(selected ? kSelectedBorderWidth : 0);
        e->setBorderColor(selected ? kSelectedBorder : Color{0, 0, 0, 0});
        if (Element* mark = e->find("VersoMarcador")) mark->setActive(look.bookmark);
    }
}

void MarcasBiblia::showBar() {
    const bool open = !selection_.empty();
    animatorOf(barraSelecao).setBool("Open", open);
    // Room below the chapter while the bar is up, so that the last verses can be scrolled clear of it.
    if (endSpace_) endSpace_->setH(open ? endSpaceHeight_ + kBarRoom : endSpaceHeight_);
    // The animator and the spacer are set before this return, so closing works even without a
    // reader; the texts and icons matter only while the bar is open.
    if (!open || !reader_) return;
    const BibleText* b = bible();
    if (SelecaoTxt)
        SelecaoTxt->setText(
            VerseMarks::reference(reader_->nomeLivro(selection_.book), selection_.chapter, selection_.runs()));
    // One highlighted verse is enough to offer removal, whereas the bookmark button changes to
    // removal only when all selected verses have a bookmark.
    if (btnSemCor) btnSemCor->setActive(b && marks_.anyHighlighted(selection_, *b));
    const bool bookmarked = b && marks_.allBookmarked(selection_, *b);
    const int lang = std::clamp(reader_->language(), 0, 2);
    if (btnMarcar) {
        if (Element* icon = btnMarcar->find("MarcarIcone"))
            icon->setSprite(bookmarked ? "icon:bookmark" : "icon:bookmark_border");
        if (Element* label = btnMarcar->find("MarcarTxt")) label->setText(kBookmark[lang][bookmarked ? 1 : 0]);
    }
}

void MarcasBiblia::Selecionar(Element* verse) {
    const int n = verseOf(verse);
    // A tap that arrives after the reader has moved on, but before update() has followed, is
    // ignored: selection_ still belongs to the earlier chapter.
    if (n < 1 || !reader_ || reader_->livro != shownBook_ || reader_->capitulo != shownChapter_) return;
    selection_.toggle(n);
    showLooks();
    showBar();
}

// Returns whether there was a selection to clear, so a caller can tell if the call did anything.
bool MarcasBiblia::Limpar() {
    if (selection_.empty()) return false;
    selection_.verses.clear();
    showLooks();
    showBar();
    return true;
}

// Called after marks_ has been edited, with the marks as they were before. The screens and the
// file must agree, so a failed save restores that copy.
void MarcasBiblia::saved(VerseMarks before) {
    if (!reader_) return;
    if (!reader_->saveWritten(marks_.save(services()))) {
        // Not saved: the marks are as they were, the selection stays, and the same change tries again.
        marks_ = std::move(before);
        showLooks();
        showBar();
        return;
    }
    // Where the file layer stores changes later (the page), a change that is not stored after all is told.
    std::weak_ptr<int> alive = alive_;
    // The callback may run after this object is gone. The weak pointer is therefore tested before
    // reader_ is read, and that order must stay.
    services().files->whenStored([this, alive](Result<void> stored) {
        if (stored || alive.expired() || !reader_) return;
        services().log->line("Erro: " + stored.error());
        reader_->Toast("Não salvo", "Os dados não puderam ser guardados. Tente de novo.");
    });
    selection_.verses.clear();
    showLooks();
    showBar();
}

void MarcasBiblia::Destacar(int colour) {
    const BibleText* b = bible();
    // Colour 0 means no highlight, so only 1 to kColours is accepted; taking a highlight away is
    // left to RemoverDestaque().
    if (!b || selection_.empty() || colour < 1 || colour > VerseMarks::kColours) return;
    VerseMarks before = marks_;
    marks_.highlight(selection_, colour, madeIn(), *b, services().clock->now());
    saved(std::move(before));
}

void MarcasBiblia::RemoverDestaque() {
    const BibleText* b = bible();
    if (!b || selection_.empty()) return;
    VerseMarks before = marks_;
    marks_.removeHighlight(selection_, *b);
    saved(std::move(before));
}

void MarcasBiblia::Marcar() {
    const BibleText* b = bible();
    if (!b || selection_.empty()) return;
    VerseMarks before = marks_;
    // A mixed selection is bookmarked, not cleared: with verses 3, 4 and 5 selected and only 3
    // bookmarked, the press adds bookmarks, and once all three have one it removes them.
    if (marks_.allBookmarked(selection_, *b))
        marks_.removeBookmark(selection_, *b);
    else
        marks_.bookmark(selection_, madeIn(), *b, services().clock->now());
    saved(std::move(before));
}

std::string MarcasBiblia::selectionText() {
    const BibleText* b = bible();
    if (!b || !reader_ || selection_.empty()) return {};
    std::string text;
    // Each run is a first and last verse. Runs are joined by one space, and a run without text is
    // skipped so that it leaves no double space.
    for (const auto& [first, last] : selection_.runs()) {
        const std::string run = VerseMarks::versesText(*b, selection_.book, selection_.chapter, first, last);
        if (run.empty()) continue;
        if (!text.empty()) text += ' ';
        text += run;
    }
    const std::string reference =
        VerseMarks::reference(reader_->nomeLivro(selection_.book), selection_.chapter, selection_.runs());
    return VerseMarks::shareText(reference, madeIn().name, text);
}

void MarcasBiblia::Copiar() {
    if (!reader_ || selection_.empty()) return;
    const int lang = std::clamp(reader_->language(), 0, 2);
    // The selection is cleared only when the copy worked; after a failure it stays, ready for
    // another try.
    if (services().system->copyText(selectionText())) {
        reader_->Toast(kCopied[lang][0], kCopied[lang][1]);
        Limpar();
    } else {
        reader_->Toast(kNotCopied[lang][0], kNotCopied[lang][1]);
    }
}

void MarcasBiblia::Compartilhar() {
    if (!reader_ || selection_.empty()) return;
    const int lang = std::clamp(reader_->language(), 0, 2);
    // A missing plugin and a share that fails end the same way: the failure toast shows and the
    // selection stays.
    if (plugin_ && plugin_->ShareText("Quorane", selectionText())) {
        reader_->Toast(kShared[lang][0], kShared[lang][1]);
        Limpar();
    } else {
        reader_->Toast(kNotCopied[lang][0], kNotCopied[lang][1]);
    }
}

void MarcasBiblia::AbrirMarcadores() {
    // Opened through the reader, so that the reader's scene is recorded as the one the list
    // returns to.
    if (reader_) Marcadores::abrirDe(*reader_);
}

}  // namespace quorane
