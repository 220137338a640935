// The stored settings a restore puts back, in one step. Apart from the archive code, so that a device
// without archives shares it.
#include "core/backup.h"

namespace quorane::backup {

void applySettings(platform::Settings& store, const std::vector<platform::Settings::Entry>& entries) {
    store.replaceAll(entries);
}

}  // namespace quorane::backup
