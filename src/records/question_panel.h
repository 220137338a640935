#pragma once
// The question a list screen asks before something is lost (an entry deleted, unsaved changes dropped): a
// panel with the question, a confirming answer and a cancel answer. Only the last question asked is
// answered.
#include <functional>
#include <optional>
#include <string>

#include "runtime/ui.h"

namespace quorane {

class Reflect;

class QuestionPanel {
public:
    Element* painelConfirmar = nullptr;  // the panel, bool "Open"
    Element* ConfirmTxt = nullptr;       // the question
    Element* ConfirmLabel = nullptr;     // the confirming answer's text

    // The panel's elements. The screen lists its two answers, "Confirmar" and "Cancelar", as operations.
    void describe(Reflect& r);

    // Asks `question`, the confirming answer reading `answer`; `yes` runs when the user confirms. The
    // answer's button takes `answerColor` (a question whose answer loses nothing), else its set-up colour.
    void ask(const std::string& question, const std::string& answer, std::function<void()> yes,
             std::optional<Color> answerColor = std::nullopt);
    void confirm();
    void cancel();

private:
    std::function<void()> onConfirm_;
    std::optional<Color> setUpColor_;  // the answer button's own colour, kept at the first question
};

}  // namespace quorane
