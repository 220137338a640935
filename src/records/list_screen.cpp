#include "records/list_screen.h"

#include <charconv>

#include "platform/culture.h"
#include "platform/files.h"
#include "platform/services.h"
#include "platform/settings.h"

namespace quorane {
namespace {

constexpr double kReloadPauseSeconds = 1;

// Byte length of the UTF-8 sequence that starts with `lead`, and the UTF-16 code units of its character.
// A stray byte counts as one unit of one byte, as a replacement character would.
void sequenceOf(unsigned char lead, std::size_t& bytes, std::size_t& units) {
    units = 1;
    if (lead >= 0xF0 && lead < 0xF8) {
        bytes = 4;
        units = 2;
    } else if (lead >= 0xE0 && lead < 0xF0) {
        bytes = 3;
    } else if (lead >= 0xC0 && lead < 0xE0) {
        bytes = 2;
    } else {
        bytes = 1;
    }
}

}  // namespace

std::size_t ListScreen::utf16Length(const std::string& text) {
    std::size_t total = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t bytes = 0, units = 0;
        sequenceOf(static_cast<unsigned char>(text[at]), bytes, units);
        at += bytes;
        total += units;
    }
    return total;
}

std::string ListScreen::shorten(const std::string& text, std::size_t units, const std::string& suffix) {
    if (utf16Length(text) < units) return text;
    std::size_t at = 0, counted = 0;
    while (at < text.size()) {
        std::size_t bytes = 0, u = 0;
        sequenceOf(static_cast<unsigned char>(text[at]), bytes, u);
        if (counted + u > units) break;  // a character whose two units straddle the cut stays out whole
        counted += u;
        at = std::min(text.size(), at + bytes);
    }
    return text.substr(0, at) + suffix;
}

std::optional<std::size_t> ListScreen::entryIndex(const std::string& name) {
    std::size_t v = 0;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), v);
    if (name.empty() || ec != std::errc() || end != name.data() + name.size()) return std::nullopt;
    return v;
}

bool ListScreen::detailTabOpen() const { return animatorOf(Abas).getInteger("Aba") == 1; }

std::string ListScreen::upper(const std::string& text) const { return services().culture->toUpper(text); }

bool ListScreen::containsUpper(const std::string& field, const std::string& needle) const {
    return upper(field).find(needle) != std::string::npos;
}

void ListScreen::startReload() { startSequence(Reload()); }

Sequence ListScreen::Reload() {
    const unsigned reload = ++reloads_;
    auto& s = services();
    if (s.files->exists(recordPath())) {
        Loading(true);
        paused_ = true;
        clearBoxes();
        if (readList()) orderList();
        co_await Wait(kReloadPauseSeconds);
        if (reload != reloads_) co_return;  // a later reload rebuilds from the list it read
        Loading(false);
        paused_ = false;
        rebuild();
    } else {
        // A reload still in its pause has been overtaken; its panel goes with it.
        if (paused_) Loading(false);
        paused_ = false;
        noFile();
        if (rebuildWithoutFile()) rebuild();
    }
    showNoData();
    afterRebuild();
}

void ListScreen::clearBoxes() {
    boxes_.clear();
    if (Element* container = boxContainer()) scenes().clearChildren(*container);
}

// Every rebuild starts from an empty container, so that overlapping reloads never show an entry twice.
// Until the frame ends the removed boxes may still sit in the container; `boxes_` holds only the new ones.
void ListScreen::rebuild() {
    clearBoxes();
    Element* container = boxContainer();
    Element* templ = boxTemplate();
    if (!container || !templ) return;
    const std::size_t n = entryCount();
    for (std::size_t i = 0; i < n; ++i) {
        Element& box = scenes().instantiate(*templ, *container, std::to_string(i));
        box.setActive(true);
        fillBox(box, i);
        boxes_.push_back(&box);
    }
}

void ListScreen::showNoData() {
    if (noData) noData->setActive(entryCount() == 0);
}

void ListScreen::saveList() {
    writeList();
    showNoData();
    startReload();
}

// During a reload's pause there are fewer boxes than entries; only the boxes present are touched.
void ListScreen::CheckPesquisa() {
    const std::string query = Search ? Search->text : std::string();
    if (query.empty()) {
        for (Element* box : boxes_) box->setActive(true);
        return;
    }
    for (Element* box : boxes_) box->setActive(false);
    const std::string needle = upper(query);
    const std::size_t n = std::min(entryCount(), boxes_.size());
    for (std::size_t i = 0; i < n; ++i)
        if (matches(i, needle)) boxes_[i]->setActive(true);
}

void ListScreen::back(bool clearSearch) {
    if (detailTabOpen()) {
        SetAba(0);
        if (clearSearch && Search) Search->setText("");
    } else {
        LoadScene("Home");
    }
}

bool ListScreen::importLegacy(const std::string& countKey,
                              const std::function<std::vector<std::string>(int)>& slotKeys,
                              const std::function<void(const std::vector<std::string>&)>& add,
                              const std::string& toastTitle, const std::string& toastText) {
    platform::Settings& settings = *services().settings;
    if (!settings.hasKey(countKey)) return false;
    const long long n = settings.getInt(countKey);
    for (long long i = 0; i <= n; ++i) {
        const std::vector<std::string> keys = slotKeys(int(i));
        std::vector<std::string> values;
        values.reserve(keys.size());
        for (const std::string& key : keys) values.push_back(settings.getString(key));
        if (!values.empty() && !values.front().empty()) add(values);
        for (const std::string& key : keys) settings.deleteKey(key);
    }
    settings.deleteKey(countKey);
    saveList();
    Toast(toastTitle, toastText);
    return true;
}

}  // namespace quorane
