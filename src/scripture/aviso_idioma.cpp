/*
 * Shows a line of text when the Bible in use is in another language than the app, and leads to the
 * Bible chooser. At start the behaviour takes both languages from the Manager, lets line() compose
 * the sentence and hides its element when that comes back empty. line() itself reads no scene
 * state, so its result depends on its arguments alone.
 */
#include "scripture/aviso_idioma.h"

#include "core/manager.h"
#include "platform/services.h"
#include "scripture/bible_import.h"

namespace quorane {
namespace {

constexpr const char* kAppLanguages[3] = {"pt", "en", "es"};

// A language's name as the app's language writes it; the language's own name for the others.
std::string languageIn(const std::string& code, int app) {
    // The row is the language written in, the column the language named, both in the order of
    // kAppLanguages: app 1 with code "es" gives names[1][2], "Spanish".
    static const char* const names[3][3] = {{"português", "inglês", "espanhol"},
                                            {"Portuguese", "English", "Spanish"},
                                            {"portugués", "inglés", "español"}};
    for (int i = 0; i < 3; ++i)
        if (code == kAppLanguages[i]) return names[app][i];
    return bible::languageName(code);
}

}  // namespace

void AvisoIdioma::describe(Reflect& r) {
    r.op("Trocar", &AvisoIdioma::Trocar);
}

std::string AvisoIdioma::line(const std::string& bibleLanguage, int app, bool repositories) {
    // Must come before the index is used on the tables; an unknown app language falls back to
    // Portuguese.
    if (app < 0 || app > 2) app = 0;
    if (bibleLanguage.empty() || bibleLanguage == kAppLanguages[app]) return {};
    static const char* const lines[3][2] = {
        {"O texto bíblico está em %s. Toque aqui para instalar uma Bíblia de um arquivo.",
         "O texto bíblico está em %s. Toque aqui para trocar a Bíblia."},
        {"The Bible text is in %s. Tap here to install a Bible from a file.",
         "The Bible text is in %s. Tap here to change the Bible."},
        {"El texto bíblico está en %s. Toca aquí para instalar una Biblia desde un archivo.",
         "El texto bíblico está en %s. Toca aquí para cambiar la Biblia."}};
    std::string text = lines[app][repositories ? 1 : 0];
    // The result of find is not tested, so a sentence added to the table must contain "%s";
    // without it replace would throw.
    text.replace(text.find("%s"), 2, languageIn(bibleLanguage, app));
    return text;
}

void AvisoIdioma::start() {
    txt = element().find("AvisoTxt");
    if (!txt) txt = &element();
    Manager* manager = scenes().findObjectOfType<Manager>();
    // Without a Manager the text stays empty and the line is hidden.
    std::string text =
        manager ? line(manager->bibleLabel().language, manager->idIdioma, services().modules != nullptr) : "";
    // The English Bible the platform could not fetch (offline): the line says it needs the network once.
    if (manager && !text.empty() && manager->idIdioma == 1 && !manager->bibleUnreachable().empty())
        text = Manager::englishBibleUnreachable(manager->idIdioma);
    element().setActive(!text.empty());
    if (!text.empty()) txt->setText(text);
}

void AvisoIdioma::Trocar() {
    Manager* manager = scenes().findObjectOfType<Manager>();
    // Stored before the scene change, while sceneName() names the screen to come back to.
    if (manager) manager->cenaVolta = scenes().sceneName();
    scenes().loadScene("EscolherBiblia");
}

}  // namespace quorane
