/*
 * Provides culture-dependent text work through ICU: number formatting, month names, ordering,
 * upper case and search folding. setName() builds the locale, number format and collator together,
 * and the other methods use them until the next setName(); monthName() instead takes its culture
 * as an argument. When ICU cannot supply a formatter or collator, its pointer stays null and the
 * method concerned uses a plain fallback.
 */
#include "backends/common/icu_culture.h"

#include <unicode/coll.h>
#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/numfmt.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace quorane::backend {
namespace {

icu::Locale localeOf(const std::string& name) {
    // "pt-BR" becomes "pt_BR", ICU's own form.
    std::string id = name;
    for (char& c : id)
        if (c == '-') c = '_';
    return icu::Locale::createFromName(id.c_str());
}

std::string utf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

}  // namespace

struct IcuCulture::Impl {
    icu::Locale locale;
    std::unique_ptr<icu::NumberFormat> number;
    std::unique_ptr<icu::Collator> collator;
};

IcuCulture::IcuCulture(std::string name) { setName(name); }
IcuCulture::~IcuCulture() = default;

void IcuCulture::setName(const std::string& name) {
    name_ = name;
    impl_ = std::make_unique<Impl>();
    impl_->locale = localeOf(name);
    UErrorCode status = U_ZERO_ERROR;
    impl_->number.reset(icu::NumberFormat::createInstance(impl_->locale, status));
    if (U_FAILURE(status)) impl_->number.reset();
    if (impl_->number) {
        impl_->number->setMaximumFractionDigits(0);
        impl_->number->setMinimumFractionDigits(0);
        impl_->number->setGroupingUsed(true);
        // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
        impl_->number->setRoundingMode(icu::NumberFormat::kRoundHalfEven);
    }
    // Must be reset: ICU calls do nothing when handed a status that already holds a failure.
    status = U_ZERO_ERROR;
    impl_->collator.reset(icu::Collator::createInstance(impl_->locale, status));
    if (U_FAILURE(status)) impl_->collator.reset();
}

std::string IcuCulture::monthName(const std::string& culture, int month) const {
    UErrorCode status = U_ZERO_ERROR;
    icu::DateFormatSymbols symbols(localeOf(culture), status);
    if (U_FAILURE(status) || month < 1 || month > 12) return {};
    int32_t count = 0;
    // The FORMAT names are those used inside a full date, which in some languages differ from the
    // name standing alone. The array belongs to symbols, so the name is copied out before
    // returning.
    const icu::UnicodeString* months =
        symbols.getMonths(count, icu::DateFormatSymbols::FORMAT, icu::DateFormatSymbols::WIDE);
    return month <= count ? utf8(months[month - 1]) : std::string();
}

std::string IcuCulture::formatN0(double value) const {
    // The fallback has no grouping and drops the fraction.
    if (!impl_->number) return std::to_string(static_cast<long long>(value));
    icu::UnicodeString out;
    impl_->number->format(value, out);
    return utf8(out);
}

int IcuCulture::compare(const std::string& a, const std::string& b) const {
    // The fallback is byte order and may return values other than -1, 0 and 1, so callers should
    // test the sign.
    if (!impl_->collator) return a.compare(b);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r = impl_->collator->compareUTF8(a, b, status);
    return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

std::string IcuCulture::toUpper(const std::string& text) const {
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(text);
    // The locale matters: in Turkish, "i" becomes a dotted capital.
    s.toUpper(impl_->locale);
    return utf8(s);
}

// Upper-cases, splits letters from their accents, then drops the accents: "é" becomes "É", then
// "E" plus U+0301, then "E". If normalization fails, the upper-cased text keeps its accents. Text
// and query must be folded under the same culture to match.
std::string IcuCulture::foldForSearch(const std::string& text) const {
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(text);
    s.toUpper(impl_->locale);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status) || !nfd) return utf8(s);
    icu::UnicodeString decomposed = nfd->normalize(s, status);
    if (U_FAILURE(status)) return utf8(s);
    icu::UnicodeString out;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK) out.append(c);
        // Characters outside the 16-bit range take two units, so the step is 1 or 2.
        i += U16_LENGTH(c);
    }
    return utf8(out);
}

}  // namespace quorane::backend
