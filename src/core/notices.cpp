#include "core/notices.h"

#include <algorithm>
#include <cctype>

#include "core/app_config.h"
#include "core/home.h"
#include "core/manager.h"
#include "scripture/bible_import.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/services.h"
#include "platform/system.h"

namespace quorane {
namespace {

// The start of the body as UTF-8: as it is, unless the answer names another character set (Latin-1 is
// the usual one). Only what can be shown is read: a character takes at most two bytes here.
std::string bodyText(const platform::HttpRequest& r) {
    const std::size_t take = std::min(r.body().size(), 2 * Recados::kShownBytes + 4);
    std::string body(r.body().begin(), r.body().begin() + std::ptrdiff_t(take));
    std::string type = r.contentType();
    for (char& c : type) c = char(std::tolower(static_cast<unsigned char>(c)));
    const auto at = type.find("charset=");
    if (at == std::string::npos) return body;
    std::string charset = type.substr(at + 8);
    charset = charset.substr(0, charset.find_first_of("; "));
    if (charset == "utf-8" || charset == "utf8" || charset.empty()) return body;
    if (charset == "iso-8859-1" || charset == "latin1" || charset == "windows-1252") {
        std::string out;
        for (unsigned char c : body) {
            if (c < 0x80) out += char(c);
            else out += char(0xC0 | (c >> 6)), out += char(0x80 | (c & 0x3F));
        }
        return out;
    }
    return body;
}

}  // namespace

void Recados::describe(Reflect& r) { r.field("Recado", Recado); }

void Recados::start() { startSequence(LoadText()); }

Sequence Recados::LoadText() {
    // Without a notices address the card keeps the text of the screen set-up.
    const std::string url = config::noticesUrl(config::addresses(*services().system));
    if (url.empty()) co_return;
    platform::HttpOptions options;
    options.maxBodyBytes = kMaxBodyBytes;
    auto request = services().http->get(url, options);
    platform::HttpRequest* pending = request.get();
    co_await Until([pending] { return pending->done(); });
    if (request->result() == platform::HttpResult::ConnectionError) {
        services().log->line("Recados: " + request->error());
        co_return;
    }
    if (Recado) Recado->setText(Shown(bodyText(*request), request->body().size() > 2 * kShownBytes + 4));
}

std::string Recados::Shown(const std::string& text, bool cut) {
    std::size_t end = std::min(text.size(), kShownBytes);
    // At most kShownLines lines.
    std::size_t lines = 1;
    for (std::size_t i = 0; i < end; ++i)
        if (text[i] == '\n' && ++lines > kShownLines) {
            end = i;
            break;
        }
    if (end == text.size() && !cut) return text;
    // Back to the start of a character, then past the spaces before it.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(0, end) + "\u2026";
}

void Credits::describe(Reflect& r) {
    describeConventions(r, kTransition);
    // Opened from Options, back goes to Options.
    r.op("Voltar", [](Screen& s) {
        if (s.manager) s.manager->abaVolta = 1;
        s.LoadScene();
    });
}

void Credits::start() {
    findHub();
    incomingTransition();
    if (!manager) return;
    const auto& bible = manager->bibleLabel();
    const int lang = language();
    // The Bible in use is named: an installed one, or a built-in one other than the Spanish, whose credit the
    // set-up gives.
    if (Element* credit = scenes().findElement("BibliaCredito");
        credit && !bible.title.empty() && (bible.installed || bible.title != kBuiltInBible)) {
        const std::string name =
            bible.title + (bible.language.empty() ? "" : " · " + bible::languageName(bible.language));
        if (bible.installed) {
            std::string text = "Bíblia em uso: " + name +
                               ", instalada neste aparelho. Seus direitos são os que declaram o módulo ou o arquivo "
                               "de onde veio.";
            text += "\nTexto bíblico embutido: Reina-Valera 1909 (domínio público).";
            credit->setText(text);
        } else {
            static const char* const builtIn[3] = {"Bíblia em uso: %s, embutida no app.",
                                                   "Bible in use: %s, built into the app.",
                                                   "Biblia en uso: %s, incluida en la app."};
            std::string text = builtIn[lang];
            text.replace(text.find("%s"), 2, name);
            credit->setText(text);
        }
    }
    // Its rights and where it came from, as its module or file declares them, and its own description.
    if (Element* rights = scenes().findElement("BibliaLicenca")) {
        static const char* const labels[3][3] = {{"Direitos: ", "Fonte: ", "não declarados pela fonte"},
                                                 {"Rights: ", "Source: ", "not declared by the source"},
                                                 {"Derechos: ", "Fuente: ", "no declarados por la fuente"}};
        std::string text = labels[lang][0] + (bible.license.empty() ? std::string(labels[lang][2]) : bible.license) + ".";
        if (!bible.source.empty()) text += "\n" + std::string(labels[lang][1]) + bible.source + ".";
        rights->setText(text);
        rights->setActive(!bible.title.empty());
    }
    if (Element* about = scenes().findElement("BibliaSobre")) {
        about->setActive(!bible.about.empty());
        if (!bible.about.empty()) about->setText(bible.about);
    }
}

void Email::describe(Reflect& r) {
    r.field("subtitulo", subtitulo);
    r.op("EmailUs", &Email::EmailUs);
}

void Email::EmailUs() {
    // Without a configured contact address the message opens with the recipient left for the user to fill.
    const std::string to = config::addresses(*services().system).contactEmail;
    const std::string url = std::string("mailto:") + to + "?subject=" + MyEscapeURL(subtitulo) +
                            "&body=" + MyEscapeURL("\n");
    // On Home, a device without a mail app is told so and gets the address on the clipboard.
    if (auto* home = scenes().findObjectOfType<HomeManager>()) home->OpenOrCopy(url, to);
    else services().system->openUrl(url);
}

std::string Email::MyEscapeURL(const std::string& url) {
    static const std::string escaped = "&;:<>=?'/!#%+$,{}|^[]@\"\\`";
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char c : url) {
        if (c == ' ') out += '+';
        else if (c < 32 || c > 126 || escaped.find(char(c)) != std::string::npos) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += char(c);
        }
    }
    std::string result;
    for (char c : out) result += c == '+' ? std::string("%20") : std::string(1, c);
    return result;
}

}  // namespace quorane
