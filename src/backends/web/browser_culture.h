#pragma once
// Culture data from the browser's own (Intl): month names, grouped numbers, comparison, upper-casing.
#include "platform/culture.h"

namespace quorane::backend {

class BrowserCulture final : public platform::Culture {
public:
    // The page's language ("pt-BR" when the browser names none).
    BrowserCulture();
    std::string name() const override { return name_; }
    std::string monthName(const std::string& culture, int month) const override;
    std::string formatN0(double value) const override;
    int compare(const std::string& a, const std::string& b) const override;
    std::string toUpper(const std::string& text) const override;
    std::string foldForSearch(const std::string& text) const override;

private:
    std::string name_;
};

}  // namespace quorane::backend
