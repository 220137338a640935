/*
 * Runs the reading-plan screen: it builds one list entry per plan passage, opens a passage in the
 * reading tab and records which ones have been read. The plan position ties the parts together: it
 * is the name given to a list entry, the index into plan() and entries_, and the value stored in
 * the read list. start() looks for the hub before loading, because plan() and texts() choose their
 * source by it. A tap, the draw and the return from the reader all lead to openPosition(), which
 * sets idTexto; Check() and AbrirNaBiblia() then act on that value.
 */
#include "scripture/leitura.h"

#include <algorithm>

#include "core/manager.h"
#include "core/records/record_file.h"
#include "core/search.h"
#include "platform/culture.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/services.h"
#include "scripture/biblia.h"

namespace quorane {
namespace {

// How long the draw panel stays in its "Sorteando" state before the chosen passage opens.
constexpr double kDrawSeconds = 3;

// Accepts a null root and passes the null on, so callers need one check for a missing entry and a
// missing part alike.
Element* findIn(Element* root, const char* name) {
    return root ? root->find(name) : nullptr;
}

std::string textOf(Element* root, const char* name) {
    Element* e = findIn(root, name);
    return e ? e->text() : std::string();
}

}  // namespace

Leitura::Leitura() = default;
Leitura::~Leitura() = default;

void Leitura::describe(Reflect& r) {
    describeConventions(r, kTransition | kToast | kTabs);
    r.field("idTexto", idTexto);
    r.field("Database", Database);
    r.field("parent", parent);
    r.field("boxText", boxText);
    r.field("parentLeitura", parentLeitura);
    r.field("parentVerses", parentVerses);
    r.field("VersePrefab", VersePrefab);
    r.field("TitleTxt", TitleTxt);
    r.field("ReffTxt", ReffTxt);
    r.field("btnConcluir", btnConcluir);
    r.field("Search", Search);
    r.field("noResult", noResult);
    r.field("painelRandom", painelRandom);
    r.op("LoadText", &Leitura::LoadText);
    r.op("Abrir", &Leitura::Abrir);
    r.op("Check", &Leitura::Check);
    r.op("CheckPesquisa", &Leitura::CheckPesquisa);
    r.op("Sortear", &Leitura::Sortear);
    r.op("Voltar", &Leitura::Voltar);
    r.op("AbrirNaBiblia", &Leitura::AbrirNaBiblia);
}

void Leitura::showState(StateView& s) {
    s.value("idLido", [this] { return recordJson(AnyRecord{idLido}); });
}

void Leitura::start() {
    findHub();
    incomingTransition();
    LoadText();
    // Back from the reader: the passage it was opened from shows again.
    if (manager && manager->leituraAberta >= 0) {
        // The position is taken and cleared before it is used, so a later visit starts on the
        // list. One that lies outside the plan is dropped.
        const int position = manager->leituraAberta;
        manager->leituraAberta = -1;
        if (std::size_t(position) < plan().size()) openPosition(position);
    }
}

// The hub keeps the parsed resources for the run. Without a hub (or with a plan the hub does not know) the
// screen parses its own copy.
Scripture& Leitura::ownTexts() {
    // Parsed on first use and kept, so the paths are read once: changing Database afterwards does
    // not change this copy. Without a hub, the Bible and book paths keep the defaults of
    // ScripturePaths.
    if (!own_) {
        ScripturePaths paths;
        if (manager) {
            paths.bible = manager->Biblia;
            paths.books = manager->Livros;
        }
        paths.readingPlan = Database;
        own_ = std::make_unique<Scripture>(*services().resources, *services().xml, *services().log, paths);
    }
    return *own_;
}

Scripture& Leitura::texts() {
    // Verses come from the hub whenever there is one, even while plan() takes its passages from
    // the screen's own copy.
    return manager ? manager->scripture() : ownTexts();
}

const std::vector<Passage>& Leitura::plan() {
    if (manager && Database == scripture::kReadingPlanPath) return manager->scripture().readingPlan();
    return ownTexts().readingPlan();
}

bool Leitura::isRead(int position) const {
    // A list that is absent, as before anything was marked, counts as nothing read.
    if (!idLido.lista) return false;
    const auto& l = *idLido.lista;
    return std::find(l.begin(), l.end(), position) != l.end();
}

void Leitura::showMark(Element* entry, bool on) {
    if (Element* mark = findIn(entry, "BoxLido")) mark->setActive(on);
}

void Leitura::LoadText() {
    // A load that gives no record leaves idLido as it was.
    if (auto read = RecordFile<Read>(services()).load()) idLido = std::move(*read);

    if (parent) scenes().clearChildren(*parent);
    // These pointers refer to the children cleared above, so they are dropped before the early
    // return below can leave them behind.
    entries_.clear();
    const std::vector<Passage>& passages = plan();
    if (!parent || !boxText) return;
    entries_.reserve(passages.size());
    for (std::size_t i = 0; i < passages.size(); ++i) {
        // The position becomes the entry's name, and positionOf() reads it back: the third passage
        // is named "2".
        Element& entry = scenes().instantiate(*boxText, *parent, std::to_string(i));
        entry.setActive(true);
        if (Element* t = findIn(&entry, "BoxTitle")) t->setText(passages[i].title);
        if (Element* t = findIn(&entry, "BoxReff")) t->setText(passages[i].reference());
        showMark(&entry, isRead(int(i)));
        entries_.push_back(&entry);
    }
}

// Climbs from the tapped control to the direct child of the list and parses that element's name.
// If the climb runs past the top without meeting the list, the name of the box itself is tried
// instead.
int Leitura::positionOf(Element* box) const {
    Element* e = box;
    while (e && parent && e->parent != parent) e = e->parent;
    if (!e) e = box;
    if (!e) return -1;
    const auto n = parseDecimal(e->name);
    return n ? *n : -1;
}

void Leitura::Abrir(Element* box) {
    const int position = positionOf(box);
    if (position < 0 || std::size_t(position) >= plan().size()) {
        services().log->line("Leitura: nenhuma passagem na entrada \"" + (box ? box->name : std::string()) + "\"");
        return;
    }
    openPosition(position);
}

// Expects a position inside the plan, since the plan is indexed below without a check; both
// callers test it first.
void Leitura::openPosition(int position) {
    if (parentVerses) scenes().clearChildren(*parentVerses);
    if (parentLeitura) {
        // Back to the top of the reading tab, also when the tab scrolls inside another container.
        for (Element* e = parentLeitura; e; e = e->parent)
            if (e->scrollable()) {
                e->setScrollY(0);
                break;
            }
    }
    // Set before the rest is filled in, because the button state at the end is worked out from
    // idTexto. Tab 1 is the reading tab, the one Voltar() leaves for the list.
    idTexto = position;
    SetAba(1);

    const Passage& passage = plan()[std::size_t(position)];
    if (TitleTxt) TitleTxt->setText(passage.title);
    if (ReffTxt) ReffTxt->setText(passage.reference());
    if (parentVerses && VersePrefab) {
        // Only the first verse number is stored with the passage; the others are counted up from
        // it, so a passage that begins at verse 16 shows 16, 17, 18.
        int number = parseDecimal(passage.first).value_or(0);
        for (const std::string& text : texts().passageVerses(passage)) {
            Element& verse = scenes().instantiate(*VersePrefab, *parentVerses);
            verse.setActive(true);
            verse.setText(text);
            // The number beside the text is a decoration: the element's own text is the verse alone.
            if (Element* n = verse.find("VerseNumber")) n->setText(number > 0 ? std::to_string(number) : "");
            ++number;
        }
    }
    concluirAccepts(!isRead(idTexto));
}

// One of the two labels shows at a time: "ConcluirLabel" while the passage can be marked,
// "ConcluidaLabel" with the button dimmed once it is read.
void Leitura::concluirAccepts(bool on) {
    if (!btnConcluir) return;
    btnConcluir->setInteractable(on);
    btnConcluir->setAlpha(on ? 1.f : 0.6f);
    if (Element* label = btnConcluir->find("ConcluirLabel")) label->setActive(on);
    if (Element* label = btnConcluir->find("ConcluidaLabel")) label->setActive(!on);
}

void Leitura::Check() {
    // Only a passage of the plan can be marked, and only once.
    if (idTexto < 0 || std::size_t(idTexto) >= plan().size() || isRead(idTexto)) return;
    if (!idLido.lista) idLido.lista.emplace();
    // Added before saving, because saveRead() writes the whole record. The list mark, the button
    // and the toast change only after the save has succeeded.
    idLido.lista->push_back(idTexto);
    if (saveRead()) {
        if (std::size_t(idTexto) < entries_.size()) showMark(entries_[std::size_t(idTexto)], true);
        concluirAccepts(false);
        Toast("Leitura", "Finalizada");
        return;
    }
    // Not saved: the passage stays unread, and marking it again tries again.
    auto& l = *idLido.lista;
    // Removed by value and not from the end, because saveRead() has sorted the list: adding 2 to
    // 1, 5 leaves it in the middle.
    l.erase(std::remove(l.begin(), l.end(), idTexto), l.end());
}

// Needs idLido.lista to exist, which Check() ensures. Sorting comes first because unique() drops
// only neighbouring repeats: 3, 1, 3 becomes 1, 3, 3 and then 1, 3.
bool Leitura::saveRead() {
    auto& l = *idLido.lista;
    std::sort(l.begin(), l.end());
    l.erase(std::unique(l.begin(), l.end()), l.end());  // a file written elsewhere may repeat an entry
    return saveWritten(RecordFile<Read>(services()).save(idLido));
}

// Entries are hidden and not removed, so entries_ still matches the plan position for position
// during a search.
void Leitura::CheckPesquisa() {
    const SearchQuery query(*services().culture, Search ? Search->text() : std::string());
    bool any = false;
    for (Element* entry : entries_) {
        const bool match = query.matches(textOf(entry, "BoxTitle")) || query.matches(textOf(entry, "BoxReff"));
        entry->setActive(match);
        any = any || match;
    }
    // The message needs a search text, no match and a list with entries; an empty plan does not
    // count as a failed search.
    if (noResult) noResult->setActive(!query.empty() && !any && !entries_.empty());
}

void Leitura::Sortear() {
    startSequence(Draw());
}

Sequence Leitura::Draw() {
    animatorOf(painelRandom).setBool("Sorteando", true);
    idTexto = services().random->range(0, int(entries_.size()));  // entries hidden by the search count too
    co_await Wait(kDrawSeconds);
    // Checked after the wait, since the list may have been rebuilt meanwhile. With an empty list
    // no position passes, and only the panel closes.
    if (std::size_t(idTexto) < entries_.size()) Abrir(entries_[std::size_t(idTexto)]);
    animatorOf(painelRandom).setBool("Sorteando", false);
}

void Leitura::AbrirNaBiblia() {
    if (idTexto < 0 || std::size_t(idTexto) >= plan().size()) return;
    const Passage& passage = plan()[std::size_t(idTexto)];
    const int book = texts().bookNumber(passage.book);
    const auto chapter = parseDecimal(passage.chapter);
    // Book number 0 means the name was not found. Both this and an unreadable chapter stop here,
    // before a return position is left with the hub.
    if (book == 0 || !chapter) {
        services().log->line("Leitura: a passagem \"" + passage.reference() + "\" não abre na Bíblia");
        return;
    }
    // Left for start() to pick up when this screen loads again, so it has to be set before the
    // reader opens.
    if (manager) manager->leituraAberta = idTexto;
    Biblia::abrirEm(*this, book, *chapter, parseDecimal(passage.first).value_or(0));
}

void Leitura::Voltar() {
    // The animator holds the current tab, so back first returns from the reading tab to the list
    // and only from there to Home.
    if (animatorOf(Abas).getInteger("Aba") == 1)
        SetAba(0);
    else
        LoadScene("Home");
}

}  // namespace quorane
