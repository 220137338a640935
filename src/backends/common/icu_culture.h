/*
 * Offers month names, number formatting, comparison and case folding through the platform's
 * culture interface, keeping its working state in a type that includers see only by name.
 */
#pragma once
// Culture data from ICU.
#include <memory>
#include <string>

#include "platform/culture.h"

namespace quorane::backend {

class IcuCulture final : public platform::Culture {
public:
    explicit IcuCulture(std::string name = "pt-BR");
    // Needs a definition where Impl is complete, since unique_ptr cannot delete an incomplete
    // type.
    ~IcuCulture() override;
    void setName(const std::string& name);
    std::string name() const override { return name_; }
    std::string monthName(const std::string& culture, int month) const override;
    std::string formatN0(double value) const override;
    int compare(const std::string& a, const std::string& b) const override;
    std::string toUpper(const std::string& text) const override;
    std::string foldForSearch(const std::string& text) const override;

private:
    struct Impl;
    std::string name_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace quorane::backend
