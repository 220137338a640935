/*
 * Settles each outside address by letting environment values replace the compiled-in ones, then
 * builds download addresses from the result. One name-to-field mapping serves both the overriding
 * and the lookup by name, so the two cannot disagree. A part that is not configured travels as an
 * empty string, and the address builders then return an empty string instead of a broken address.
 */
#include "core/app_config.h"

#include "platform/system.h"

namespace quorane::config {

Addresses builtAddresses() {
    // Filled by position, so this order must match the fields of Addresses; all are strings, and a
    // swap would still compile.
    return {QUORANE_STORE_URL,   QUORANE_CONTACT_EMAIL, QUORANE_FILES_BASE, QUORANE_NOTICES_FILE_ID,
            QUORANE_NOTICES_URL, QUORANE_SOUNDS_URL,    QUORANE_PUSH_APP_ID};
}

namespace {

// addresses() dereferences the result unchecked, so each name in kSettingNames needs a branch
// here.
std::string* slot(Addresses& a, const std::string& name) {
    if (name == "QUORANE_STORE_URL") return &a.storeUrl;
    if (name == "QUORANE_CONTACT_EMAIL") return &a.contactEmail;
    if (name == "QUORANE_FILES_BASE") return &a.filesBase;
    if (name == "QUORANE_NOTICES_FILE_ID") return &a.noticesFileId;
    if (name == "QUORANE_NOTICES_URL") return &a.noticesUrl;
    if (name == "QUORANE_SOUNDS_URL") return &a.soundsUrl;
    if (name == "QUORANE_PUSH_APP_ID") return &a.pushAppId;
    return nullptr;
}

}  // namespace

Addresses addresses(const Lookup& environment) {
    Addresses a = builtAddresses();
    for (const char* name : kSettingNames)
        if (std::optional<std::string> value = environment(name)) *slot(a, name) = *value;
    return a;
}

Addresses addresses(const platform::System& system) {
    return addresses([&system](const std::string& name) { return system.environment(name); });
}

std::string settingValue(const Addresses& a, const std::string& name) {
    Addresses copy = a;
    const std::string* s = slot(copy, name);
    return s ? *s : std::string();
}

std::string hostedFileUrl(const std::string& base, const std::string& id) {
    if (base.empty() || id.empty()) return {};
    std::string url = base;
    if (url.back() != '/') url += '/';
    return url + "uc?export=download&id=" + id;
}

std::string noticesUrl(const Addresses& a) {
    if (!a.noticesUrl.empty()) return a.noticesUrl;
    return hostedFileUrl(a.filesBase, a.noticesFileId);
}

std::string soundUrl(const Addresses& a, const std::string& id) {
    if (id.empty()) return {};
    if (!a.soundsUrl.empty()) {
        std::string url = a.soundsUrl;
        const std::string mark = "{id}";
        // Only the first mark is replaced. Without one the id is appended: "sons" and id 7 give
        // "sons/7".
        if (const auto at = url.find(mark); at != std::string::npos) return url.replace(at, mark.size(), id);
        if (url.back() != '/') url += '/';
        return url + id;
    }
    return hostedFileUrl(a.filesBase, id);
}

}  // namespace quorane::config
