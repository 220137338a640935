#pragma once
// Culture data: month names, the "n0" number format, linguistic comparison and upper-casing.
#include <string>

namespace quorane::platform {

// Culture data of the device's culture (or of a named one).
class Culture {
public:
    virtual ~Culture() = default;
    virtual std::string name() const = 0;  // "pt-BR"
    // Month name (1..12) in the named culture, as its calendar writes it ("janeiro").
    virtual std::string monthName(const std::string& culture, int month) const = 0;
    // The "n0" format: grouped digits, no decimals.
    virtual std::string formatN0(double value) const = 0;
    // Linguistic comparison of the current culture: <0, 0, >0.
    virtual int compare(const std::string& a, const std::string& b) const = 0;
    virtual std::string toUpper(const std::string& text) const = 0;
    // The text as searches compare it: upper-cased as toUpper does, with the accents and other marks
    // that sit on a letter taken off ("João" and "JOAO" both give "JOAO").
    virtual std::string foldForSearch(const std::string& text) const = 0;
};

}  // namespace quorane::platform
