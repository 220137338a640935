// The Bible search's results: each verse's reference and marked text, and a result opened in the reader.
#include "scripture/busca_biblia.h"

#include <algorithm>
#include <cstdio>

#include "core/manager.h"
#include "platform/culture.h"
#include "platform/log.h"
#include "platform/services.h"
#include "scripture/bible_index.h"
#include "scripture/biblia.h"
#include "scripture/book_names.h"
#include "scripture/scripture.h"

namespace quorane {
namespace {

// The rich-text tags the text runs know, so that a verse that happens to hold one shows it as written.
bool startsTag(std::string_view text) {
    const auto close = text.find('>');
    if (close == std::string_view::npos) return false;
    const std::string_view tag = text.substr(1, close - 1);
    return tag == "b" || tag == "/b" || tag == "i" || tag == "/i" || tag == "/size" || tag == "/color" ||
           tag.starts_with("size=") || tag.starts_with("color=");
}

void appendLiteral(std::string& out, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        // "<" before an empty bold run: the "<" is no tag's start any more, and the empty run shows nothing.
        if (text[i] == '<' && startsTag(text.substr(i))) out += "<<b></b>";
        else out += text[i];
    }
}

}  // namespace

std::string BuscaBiblia::reference(const VerseMatch& m) const {
    const std::string book = m.book >= 1 && std::size_t(m.book) <= names_.size() ? names_[std::size_t(m.book) - 1]
                                                                                 : std::to_string(m.book);
    return book + " " + std::to_string(m.chapter) + ":" + std::to_string(m.verse);
}

std::string BuscaBiblia::marcado(const VerseMatch& match, const std::string& color) {
    std::string out;
    std::size_t at = 0;
    for (const VerseMatch::Span& s : match.spans) {
        if (s.begin < at || s.end > match.text.size()) continue;
        appendLiteral(out, std::string_view(match.text).substr(at, s.begin - at));
        out += "<b><color=" + color + ">";
        appendLiteral(out, std::string_view(match.text).substr(s.begin, s.end - s.begin));
        out += "</color></b>";
        at = s.end;
    }
    appendLiteral(out, std::string_view(match.text).substr(at));
    return out;
}

void BuscaBiblia::AbrirResultado(Element* entry) {
    Element* e = entry;
    while (e && parentResultados && e->parent != parentResultados) e = e->parent;
    const auto i = e ? parseDecimal(e->name) : std::nullopt;
    if (!i || std::size_t(*i) >= shown_.size()) {
        services().log->line("BuscaBiblia: nenhum versículo na entrada \"" + (entry ? entry->name : std::string()) + "\"");
        return;
    }
    const VerseMatch& m = shown_[std::size_t(*i)];
    if (manager)
        manager->buscaBiblia = Manager::BuscaBibliaVolta{texto_, int(shown_.size()), rolagem ? rolagem->scrollY() : 0};
    Biblia::abrirEm(*this, m.book, m.chapter, m.verse);
}

void BuscaBiblia::Voltar() {
    LoadScene("Biblia");
}

}  // namespace quorane
