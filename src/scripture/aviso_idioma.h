#pragma once
// `AvisoIdioma`: one line on the screens that show Bible text (the reading plan, the story with the verse of
// the day), shown while the Bible in use is in another language than the app's. It says which language the
// text is in and how to change it; a tap opens the Bible chooser, which comes back to this screen. Where no
// module repository is reached (the browser) it points to installing a Bible from a file.
#include <string>

#include "runtime/scenes.h"

namespace quorane {

class Manager;

class AvisoIdioma final : public Behaviour {
    QUORANE_BEHAVIOUR(AvisoIdioma)
public:
    Element* txt = nullptr;  // the line's text: the element itself, or its child "AvisoTxt"

    void describe(Reflect& r) override;
    void start() override;
    void Trocar();  // the Bible chooser, back here afterwards

    // The line for a Bible in `bibleLanguage` shown in an app in `appLanguage` (0 pt, 1 en, 2 es); empty when
    // they agree or the Bible's language is unknown. `repositories`: whether Bibles can be downloaded here.
    static std::string line(const std::string& bibleLanguage, int appLanguage, bool repositories);
};

}  // namespace quorane
