#pragma once
// The touches a backend's input events bring, handed to the player a frame at a time: each finger changes at
// most once a frame (a press and a release that come together become two frames), consecutive moves of a
// finger are joined, and every other finger that is down is reported as stationary.
#include <deque>
#include <map>
#include <vector>

#include "platform/touch.h"

namespace quorane {

class TouchQueue {
public:
    void push(const Touch& touch) { pending_.push_back(touch); }
    // Whether the finger is down as of the touches handed out so far.
    bool isDown(int finger) const { return down_.count(finger) != 0; }
    // Nothing waits to be handed out and no finger is down.
    bool idle() const { return pending_.empty() && down_.empty(); }
    // Ends every finger that is down at (x, y) (away from every control, when the window loses the pointer).
    void releaseAll(float x, float y);
    // The touches of the next frame.
    std::vector<Touch> take();

private:
    std::deque<Touch> pending_;
    std::map<int, Touch> down_;
};

}  // namespace quorane
