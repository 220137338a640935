#pragma once
// The search index of the Bible in use: made once per Bible, as a task (it takes several frames' time), and
// kept for the run by the data hub, so that every visit to the search screen after the first finds it made.
#include <memory>
#include <string>

#include "platform/tasks.h"
#include "scripture/bible_search.h"

namespace quorane {

class BibleText;

class BibleIndex {
public:
    // Starts making the index of `bible` on `tasks`, unless it is made, being made, or failed for this Bible.
    void prepare(platform::Tasks& tasks, std::shared_ptr<const BibleText> bible);
    // The index once made; null before.
    std::shared_ptr<const BibleSearch> search() const { return search_; }
    bool preparing() const { return task_.running(); }
    double progress() const { return task_.progress(); }
    // Why the index could not be made (empty when it was, or is on its way).
    const std::string& failure() const { return failure_; }
    // Another Bible is in use: the index goes, and the next prepare() makes one anew.
    void reset();

private:
    platform::Task<std::shared_ptr<const BibleSearch>> task_;
    std::shared_ptr<const BibleText> bible_;  // the Bible indexed, or being indexed
    std::shared_ptr<const BibleSearch> search_;
    std::string failure_;
};

}  // namespace quorane
