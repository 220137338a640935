/*
 * Turns queued touch events into one list per frame: take() drains the queue in arrival order
 * until a finger would change twice, updating the held fingers as it goes.
 */
#include "runtime/touch_queue.h"

#include <algorithm>
#include <set>

namespace quorane {

void TouchQueue::releaseAll(float x, float y) {
    // Fingers stay in down_ until take() hands out these endings.
    for (auto& [id, t] : down_) pending_.push_back({id, TouchPhase::Ended, x, y});
}

std::vector<Touch> TouchQueue::take() {
    std::vector<Touch> out;
    std::set<int> changed;
    while (!pending_.empty()) {
        const Touch t = pending_.front();
        if (changed.count(t.fingerId)) {
            auto same = std::find_if(out.begin(), out.end(), [&](const Touch& o) { return o.fingerId == t.fingerId; });
            if (t.phase == TouchPhase::Moved && same != out.end() && same->phase == TouchPhase::Moved) {
                *same = t;
                down_[t.fingerId] = t;
                pending_.pop_front();
                continue;
            }
            // The event stays queued, and later ones of other fingers wait behind it: a press and
            // release queued together come out in two calls.
            break;
        }
        changed.insert(t.fingerId);
        out.push_back(t);
        pending_.pop_front();
        if (t.phase == TouchPhase::Ended)
            down_.erase(t.fingerId);
        else
            down_[t.fingerId] = t;
    }
    // Held fingers without an event this frame repeat their last position.
    for (auto& [id, t] : down_)
        if (!changed.count(id)) out.push_back({id, TouchPhase::Stationary, t.x, t.y});
    std::sort(out.begin(), out.end(), [](const Touch& a, const Touch& b) { return a.fingerId < b.fingerId; });
    return out;
}

}  // namespace quorane
