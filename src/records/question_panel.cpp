/*
 * Holds one pending action behind a confirmation panel: ask() stores it and opens the panel,
 * confirm() closes the panel and runs it, cancel() closes the panel and drops it. A new question
 * replaces the action of the one before.
 */
#include "records/question_panel.h"

#include <utility>

#include "core/screen.h"

namespace quorane {

void QuestionPanel::describe(Reflect& r) {
    r.field("painelConfirmar", painelConfirmar);
    r.field("ConfirmTxt", ConfirmTxt);
    r.field("ConfirmLabel", ConfirmLabel);
}

void QuestionPanel::ask(const std::string& question, const std::string& answer, std::function<void()> yes,
                        std::optional<Color> answerColor) {
    onConfirm_ = std::move(yes);
    if (ConfirmTxt) ConfirmTxt->setText(question);
    if (ConfirmLabel) ConfirmLabel->setText(answer);
    if (Element* button = ConfirmLabel ? ConfirmLabel->parent : nullptr) {
        if (!setUpColor_) setUpColor_ = button->color();
        button->setColor(answerColor.value_or(*setUpColor_));
    }
    animatorOf(painelConfirmar).setBool("Open", true);
}

void QuestionPanel::confirm() {
    animatorOf(painelConfirmar).setBool("Open", false);
    // Emptied before it runs, so a second confirm does nothing and an action that asks another
    // question keeps the new one's callback.
    if (auto yes = std::exchange(onConfirm_, nullptr)) yes();
}

void QuestionPanel::cancel() {
    animatorOf(painelConfirmar).setBool("Open", false);
    onConfirm_ = nullptr;
}

}  // namespace quorane
