#pragma once
// Runtime permissions in the page: the permission to post notifications is the browser's permission to
// show the site's notifications, asked for through its own prompt. The page has no other permission to give.
#include <string>

#include "platform/log.h"
#include "platform/permissions.h"

namespace quorane::backend {

inline constexpr const char* kNotificationPermission = "android.permission.POST_NOTIFICATIONS";

class PagePermissions final : public platform::Permissions {
public:
    explicit PagePermissions(platform::Log& log) : log_(log) {}

    bool has(const std::string& permission) const override;
    void request(const std::string& permission) override;

private:
    platform::Log& log_;
};

}  // namespace quorane::backend
