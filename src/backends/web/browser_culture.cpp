/*
 * Answers culture questions through small JavaScript functions built on the browser's Intl objects
 * and locale-aware string methods. Text crosses as UTF-8: JavaScript allocates each returned
 * string on the module's heap, and `taken` copies it and frees it. The culture name is read once,
 * at construction, and passed to formatting, comparison and upper-casing, while month names use
 * the culture their caller gives.
 */
#include "backends/web/browser_culture.h"

#include <emscripten.h>

#include <cstdlib>

namespace quorane::backend {
namespace {

// Each function answers a string the caller frees.
EM_JS(char*, quoraneLanguage, (), {
    const l = (navigator.languages && navigator.languages[0]) || navigator.language || 'pt-BR';
    return allocateUTF8(l);
});

EM_JS(char*, quoraneMonthName, (const char* culture, int month), {
    let text = '';
    try {
        // JavaScript counts months from 0, so month 3 is passed as 2. A mid-month day, built and
        // formatted in UTC, keeps the user's time zone from shifting the name to a neighbouring
        // month.
        text = new Intl.DateTimeFormat(UTF8ToString(culture), {month: 'long', timeZone: 'UTC'})
                   .format(new Date(Date.UTC(2001, month - 1, 15)));
    } catch (e) {
        text = '';
    }
    return allocateUTF8(text);
});

EM_JS(char*, quoraneFormatN0, (const char* culture, double value), {
    let text;
    try {
        text = new Intl.NumberFormat(UTF8ToString(culture), {maximumFractionDigits: 0}).format(value);
    } catch (e) {
        // Intl throws on a malformed culture tag; the number then comes out rounded but ungrouped.
        text = Math.round(value).toString();
    }
    return allocateUTF8(text);
});

EM_JS(int, quoraneCompare, (const char* culture, const char* a, const char* b), {
    return new Intl.Collator(UTF8ToString(culture)).compare(UTF8ToString(a), UTF8ToString(b));
});

// With `fold` set, the page's `withoutMarks` runs on the text already upper-cased.
EM_JS(char*, quoraneUpper, (const char* culture, const char* text, int fold), {
    const s = UTF8ToString(text).toLocaleUpperCase(UTF8ToString(culture));
    return allocateUTF8(fold ? Module.quorane.withoutMarks(s) : s);
});

std::string taken(char* text) {
    std::string s = text ? text : "";
    std::free(text);
    return s;
}

}  // namespace

BrowserCulture::BrowserCulture() : name_(taken(quoraneLanguage())) {
    if (name_.empty()) name_ = "pt-BR";
}

std::string BrowserCulture::monthName(const std::string& culture, int month) const {
    // Date.UTC would roll month 13 over into January instead of failing, so the range is checked
    // here.
    if (month < 1 || month > 12) return {};
    return taken(quoraneMonthName(culture.c_str(), month));
}

std::string BrowserCulture::formatN0(double value) const { return taken(quoraneFormatN0(name_.c_str(), value)); }

int BrowserCulture::compare(const std::string& a, const std::string& b) const {
    return quoraneCompare(name_.c_str(), a.c_str(), b.c_str());
}

std::string BrowserCulture::toUpper(const std::string& text) const {
    return taken(quoraneUpper(name_.c_str(), text.c_str(), 0));
}

std::string BrowserCulture::foldForSearch(const std::string& text) const {
    return taken(quoraneUpper(name_.c_str(), text.c_str(), 1));
}

}  // namespace quorane::backend
