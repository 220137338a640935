#pragma once
// The task service as a backend serves it: pump() hands the answers of ended jobs back on the frame thread;
// the backend calls it between frames.
#include "platform/tasks.h"

namespace quorane::backend {

class FrameTasks : public platform::Tasks {
public:
    virtual void pump() = 0;
    // Drops every task (the app using them stopped).
    virtual void dropAll() = 0;
};

}  // namespace quorane::backend
