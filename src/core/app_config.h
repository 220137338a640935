#pragma once
// Build-time settings: addresses and identifiers the app uses. Each can be changed when configuring the
// build (cmake -DQUORANE_STORE_URL=...); the defaults are the project's own.
#include <string>

namespace quorane::config {

#ifndef QUORANE_STORE_URL
#define QUORANE_STORE_URL "https://play.google.com/store/apps/details?id=app.quorane"
#endif
#ifndef QUORANE_CONTACT_EMAIL
#define QUORANE_CONTACT_EMAIL "contato@quorane.app"
#endif
#ifndef QUORANE_FILES_BASE
#define QUORANE_FILES_BASE "https://drive.google.com/"
#endif
#ifndef QUORANE_NOTICES_FILE_ID
#define QUORANE_NOTICES_FILE_ID "1Qr7nX2bYt5pLmW9cVdK3sHfJ8aZeR4uT"
#endif
#ifndef QUORANE_PUSH_APP_ID
#define QUORANE_PUSH_APP_ID "5f3c2a9e-8b71-4d06-a4e2-9c1b7d3f6e08"
#endif

inline constexpr const char* kStoreUrl = QUORANE_STORE_URL;
inline constexpr const char* kContactEmail = QUORANE_CONTACT_EMAIL;
inline constexpr const char* kFilesBase = QUORANE_FILES_BASE;
inline constexpr const char* kNoticesFileId = QUORANE_NOTICES_FILE_ID;
inline constexpr const char* kPushAppId = QUORANE_PUSH_APP_ID;

// The notices file: the hosting service's direct-download address for the file id.
inline std::string noticesUrl() { return std::string(kFilesBase) + "uc?export=download&id=" + kNoticesFileId; }

}  // namespace quorane::config
