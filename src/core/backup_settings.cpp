// The stored settings a restore puts back: the store emptied, then every entry of the backup written.
// Apart from the archive code, so that a device without archives shares it.
#include "core/backup.h"

namespace quorane::backup {

void applySettings(platform::Settings& store, const std::vector<platform::Settings::Entry>& entries) {
    store.deleteAll();
    for (const auto& e : entries) {
        switch (e.type) {
            case platform::SettingType::Int: store.setInt(e.key, e.i); break;
            case platform::SettingType::Float: store.setFloat(e.key, e.f); break;
            case platform::SettingType::String: store.setString(e.key, e.s); break;
        }
    }
}

}  // namespace quorane::backup
