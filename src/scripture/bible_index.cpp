/*
 * Keeps one search index for the Bible in use: prepare() hands the build to a task, whose
 * completion fills either search_ or failure_, and reset() clears both for another Bible.
 */
#include "scripture/bible_index.h"

#include "scripture/scripture.h"

namespace quorane {

void BibleIndex::prepare(platform::Tasks& tasks, std::shared_ptr<const BibleText> bible) {
    if (!bible) return;
    if (bible == bible_ && (search_ || task_.running() || !failure_.empty())) return;
    reset();
    bible_ = bible;
    // The work holds its own reference to `bible`, so the text outlives a reset() that drops
    // bible_.
    task_.start(
        tasks,
        [bible](platform::TaskProgress& progress) -> Result<std::shared_ptr<const BibleSearch>> {
            progress.setStatus("Preparando a busca");
            auto built = BibleSearch::build(*bible, &progress);
            if (!built) return built.failure();
            return std::make_shared<const BibleSearch>(std::move(*built));
        },
        [this](Result<std::shared_ptr<const BibleSearch>> built) {
            if (built) search_ = std::move(*built);
            else failure_ = built.error();
        });
}

void BibleIndex::reset() {
    task_.abandon();
    bible_.reset();
    search_.reset();
    failure_.clear();
}

}  // namespace quorane
