/*
 * Holds one atomic, process-wide count, so task threads can change it unlocked.
 */
#include "core/background_task.h"

namespace quorane {
namespace {
std::atomic<int> running{0};
}

int runningBackgroundTasks() { return running.load(); }
void countBackgroundTask(int delta) { running += delta; }

}  // namespace quorane
