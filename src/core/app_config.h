#pragma once
// The addresses and identifiers the app reaches outside itself: the store page, the contact address, the
// notices file, the sound library's downloads and the push-service application id.
//
// Each comes from, in this order: an environment variable of the same name (read through the platform, so
// a user or a packager can point the app elsewhere without rebuilding), the value given when the build was
// configured (cmake -DQUORANE_FILES_BASE=...), and otherwise nothing: an empty address is "not
// configured", and the feature that needs it says so or keeps its built-in text.
#include <functional>
#include <optional>
#include <string>

namespace quorane::platform {
class System;
}

namespace quorane::config {

// Build-time values; the build system defines these from its cache variables of the same names.
#ifndef QUORANE_STORE_URL
#define QUORANE_STORE_URL ""
#endif
#ifndef QUORANE_CONTACT_EMAIL
#define QUORANE_CONTACT_EMAIL ""
#endif
#ifndef QUORANE_FILES_BASE
#define QUORANE_FILES_BASE ""
#endif
#ifndef QUORANE_NOTICES_FILE_ID
#define QUORANE_NOTICES_FILE_ID ""
#endif
#ifndef QUORANE_NOTICES_URL
#define QUORANE_NOTICES_URL ""
#endif
#ifndef QUORANE_SOUNDS_URL
#define QUORANE_SOUNDS_URL ""
#endif
#ifndef QUORANE_PUSH_APP_ID
#define QUORANE_PUSH_APP_ID ""
#endif

struct Addresses {
    std::string storeUrl;       // QUORANE_STORE_URL: the store page, shared and opened by "Avaliar"
    std::string contactEmail;   // QUORANE_CONTACT_EMAIL: receives "Fale conosco"
    std::string filesBase;      // QUORANE_FILES_BASE: the file-hosting base address, ending in "/"
    std::string noticesFileId;  // QUORANE_NOTICES_FILE_ID: the notices file's id there
    std::string noticesUrl;     // QUORANE_NOTICES_URL: a plain address of the notices file, used instead
    std::string soundsUrl;      // QUORANE_SOUNDS_URL: "https://host/sons/{id}.mp3", used instead of the base
    std::string pushAppId;      // QUORANE_PUSH_APP_ID
};

// The names of the settings, as the environment and the build know them.
inline constexpr const char* kSettingNames[] = {
    "QUORANE_STORE_URL",   "QUORANE_CONTACT_EMAIL", "QUORANE_FILES_BASE", "QUORANE_NOTICES_FILE_ID",
    "QUORANE_NOTICES_URL", "QUORANE_SOUNDS_URL",    "QUORANE_PUSH_APP_ID"};

// The values the build was configured with.
Addresses builtAddresses();
// The values in force: the environment's over the build's.
Addresses addresses(const platform::System& system);
using Lookup = std::function<std::optional<std::string>(const std::string& name)>;
Addresses addresses(const Lookup& environment);

// The hosting service's direct-download address of a file id: the base address, "uc?export=download&id="
// and the id. Empty when the base or the id is not configured.
std::string hostedFileUrl(const std::string& base, const std::string& id);
// The notices file's address; empty when not configured.
std::string noticesUrl(const Addresses& a);
// The address of the library sound with this id: the sounds address with "{id}" replaced when it is set
// (any static web host can serve the sound pack that way), else the hosting service's form; empty when
// neither is configured.
std::string soundUrl(const Addresses& a, const std::string& id);

// Name and value of each setting, in kSettingNames order.
std::string settingValue(const Addresses& a, const std::string& name);

}  // namespace quorane::config
