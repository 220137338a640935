/*
 * Runs a test script against a simulated device. The device is made before the first line is read,
 * so files, settings and the clock can be prepared ahead of `start`. The lines then run in order:
 * one is split into words, matched against the commands and, when none fits, answered as a query
 * printed as one line of JSON. Commands that drive the app run frames themselves and need a
 * running player. The first failure prints a JSON object with the line number and ends the run
 * with status 1. `expect` asks through the same queries and compares one value of the answer.
 */
#include "backends/sim/script_driver.h"

#include "backends/sim/sim_files.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <type_traits>

#include "backends/common/paths.h"
#include "backends/sim/sim_app.h"
#include "backends/sim/sim_files.h"
#include "core/records/record_file.h"
#include "runtime/animator.h"
#include "platform/audio.h"
#include "runtime/particles.h"
#include "runtime/row_list.h"
#include "platform/settings.h"
#include "runtime/player.h"
#include "runtime/scene_loader.h"

namespace quorane::backend {
namespace {

using nlohmann::json;

// The quotes are remembered after they are stripped because they decide a value's type later: for
// `call` and `expect`, "5" is text while a bare 5 is a number.
struct Word {
    std::string text;
    bool quoted = false;
};

// Words separated by blanks; a word in double quotes may hold blanks and the escapes \" \\ \n.
bool split(const std::string& line, std::vector<Word>& out, std::string& error) {
    // Returns false only for a quote left open. The words found before it stay in `out`, so a
    // caller must not use them after a failure.
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        // Blanks at the end of the line lead here; without this check they would add an empty word
        // and change the argument count that the commands match on.
        if (i >= line.size()) break;
        Word w;
        // A quote counts only at the start of a word: ab"c d" gives the two words ab"c and d".
        // This lets bare JSON such as {"a":1} pass whole, as long as it holds no blanks.
        if (line[i] == '"') {
            w.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                // After a backslash, n becomes a line break and any other character stands for
                // itself, so \" does not close the word. A backslash that ends the line is kept as
                // it is, and the word then counts as unterminated.
                if (c == '\\' && i < line.size()) {
                    char e = line[i++];
                    c = e == 'n' ? '\n' : e;
                }
                w.text += c;
            }
            if (!closed) {
                error = "unterminated quoted word";
                return false;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') w.text += line[i++];
        }
        // A pair of quotes with nothing inside is added too, as an empty word, so a script can
        // pass an empty text as an argument.
        out.push_back(std::move(w));
    }
    return true;
}

json colorJson(const Color& c) { return json::array({c.r, c.g, c.b, c.a}); }

// Compares an answer with what a script expects. Numbers match across integer and floating kinds
// within 0.0001, so 1 equals 1.0 and a float of 0.3, which widens to about 0.30000001, equals a
// written 0.3. The margin is absolute, whatever the size of the numbers, and also holds inside
// arrays and objects.
bool jsonEqual(const json& a, const json& b) {
    if (a.is_number() && b.is_number()) return std::fabs(a.get<double>() - b.get<double>()) <= 1e-4;
    if (a.type() != b.type()) return false;
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!jsonEqual(a[i], b[i])) return false;
        return true;
    }
    // With equal sizes, finding each key of `a` in `b` proves that both have the same keys.
    // `contains` must come first, because reading a missing key of a constant object is undefined.
    if (a.is_object()) {
        if (a.size() != b.size()) return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            if (!b.contains(it.key()) || !jsonEqual(it.value(), b[it.key()])) return false;
        }
        return true;
    }
    return a == b;
}

// Carries one script through one device. `run` has to make the device before a command is handled,
// since the handlers use `device_` without checking it.
class Driver {
public:
    Driver(std::ostream& out, const ScriptOptions& options, const BehaviourRegistry& registry,
           const ScriptHooks& hooks)
        : out_(out), options_(options), registry_(registry), hooks_(hooks) {}

    // The device goes first, while the data folder it works in still exists. Only a folder made
    // here is removed; one named in the options leaves `tempDir_` empty and is kept. The error
    // code keeps a failed removal from throwing out of the destructor.
    ~Driver() {
        device_.reset();
        if (!tempDir_.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(tempDir_, ec);
        }
    }

    // Returns 0 when the script reaches its end, otherwise the status of the first line that
    // failed; nothing after that line is run.
    int run(std::istream& in) {
        if (!makeDevice()) return 1;
        std::string line;
        while (std::getline(in, line)) {
            // Counted before blank lines and comments are skipped, so the number in a message is
            // the line's place in the script.
            ++lineNo_;
            std::size_t first = line.find_first_not_of(" \t\r");
            // A # starts a comment only as the first character that is not a blank; further along
            // it is part of a word.
            if (first == std::string::npos || line[first] == '#') continue;
            std::vector<Word> w;
            std::string error;
            if (!split(line, w, error)) return fail(error);
            if (w.empty()) continue;
            int status = command(w);
            if (status != 0) return status;
        }
        return 0;
    }

private:
    // Without a data folder in the options the run gets a fresh temporary one, so it starts with
    // no files from an earlier run; a named folder keeps its contents between runs.
    bool makeDevice() {
        SimOptions o;
        if (options_.dataDir.empty()) {
            std::string tmpl = (std::filesystem::temp_directory_path() / "quorane-script-XXXXXX").string();
            // `mkdtemp` writes the chosen name over the X characters in place, which is why it
            // gets the buffer of a string that can be changed. It returns null when the folder
            // cannot be made.
            char* made = mkdtemp(tmpl.data());
            if (!made) {
                out_ << json{{"error", "cannot create a temporary data folder"}, {"line", 0}}.dump() << "\n";
                return false;
            }
            // Set only once the folder exists, so the destructor has nothing to remove after a
            // failed attempt.
            tempDir_ = made;
            // A folder inside, so that its lock file beside it goes with the temporary folder.
            o.dataDir = tempDir_ + "/data";
            std::error_code ec;
            std::filesystem::create_directory(o.dataDir, ec);
        } else {
            std::error_code ec;
            std::filesystem::create_directories(options_.dataDir, ec);
            // Made absolute so that the device's paths do not depend on the working directory
            // later on.
            o.dataDir = std::filesystem::absolute(options_.dataDir).string();
        }
        o.resourceDirs = options_.resourceOverlay;
        for (auto& d : builtinResourceDirs()) o.resourceDirs.push_back(d);
        o.sceneDirs = options_.sceneOverlay;
        o.sceneDirs.push_back(scenesDir());
        device_ = std::make_unique<SimDevice>(std::move(o));
        return true;
    }

    // Prints the error and returns 1, so a command can end with `return fail(...)`. The message
    // may repeat words of the script that are not valid UTF-8; without the replacing handler
    // `dump` would throw on them.
    int fail(const std::string& message) {
        out_ << json{{"error", message}, {"line", lineNo_}}.dump(-1, ' ', false, json::error_handler_t::replace) << "\n";
        return 1;
    }

    // Text from the app or its files may hold invalid UTF-8; it is shown with replacement characters.
    void print(const json& j) { out_ << j.dump(-1, ' ', false, json::error_handler_t::replace) << "\n"; }

    // Relative names go by the script's own folder, not the working directory: with a script
    // folder of "tests", "a.json" becomes "tests/a.json". A name that starts with a slash stands
    // as it is.
    std::string scriptPath(const std::string& p) const {
        if (!p.empty() && p[0] == '/') return p;
        return options_.scriptDir + "/" + p;
    }

    // Null while the app is not running. It is asked for afresh at each use instead of being kept,
    // because the app can end during a frame.
    Player* player() const { return device_->player(); }

    // Returns a status, not a yes or no: 0 when the app runs, 1 once the error has been printed.
    // Commands pass it on, and queries treat anything but 0 as a failure.
    int needApp() {
        if (!player()) return fail("the app is not running: use start first");
        return 0;
    }

    // The touches belong to the first frame only; the later ones get none. The loop ends early
    // when the app quits, and a count of zero does nothing.
    void frames(long n, std::vector<Touch> touches = {}) {
        for (long i = 0; i < n && player(); ++i) device_->frame(device_->frameTime(), i == 0 ? touches : std::vector<Touch>{});
    }

    // Rounds to the nearest whole frame: with a frame time of 0.02, 0.5 seconds gives 25 frames,
    // while 0.009 seconds gives 0.
    long framesFor(double seconds) const {
        return std::max(0L, long(std::llround(seconds / double(device_->frameTime()))));
    }

    // ---- Paths ----------------------------------------------------------------------------------------

    Element* resolve(const std::string& path, std::string& error) {
        // Finds the element a path such as "cells/3/Label" names. The first part is looked up
        // among the controller's elements, then its lists, then the scene's elements; the rest
        // leads down from there. On failure it returns null with the reason in `error` and prints
        // nothing, so the caller has to report it.
        Player* p = player();
        if (!p) {
            error = "the app is not running";
            return nullptr;
        }
        std::vector<std::string> seg;
        std::stringstream ss(path);
        for (std::string s; std::getline(ss, s, '/');) seg.push_back(s);
        if (seg.empty()) {
            error = "empty path";
            return nullptr;
        }
        Element* e = nullptr;
        // The next part of the path to follow. It starts at 1 because the first part names the
        // starting element.
        std::size_t i = 1;
        if (Behaviour* c = p->controller()) {
            Reflection r = reflect(*c);
            // A controller field that holds no element yet is passed over, so the same name can
            // still be found as a list or in the scene.
            if (auto it = r.elements.find(seg[0]); it != r.elements.end() && it->second) {
                e = it->second;
            } else if (auto lt = r.elementLists.find(seg[0]); lt != r.elementLists.end()) {
                if (seg.size() < 2) {
                    error = "\"" + seg[0] + "\" is a list: give an index";
                    return nullptr;
                }
                char* end = nullptr;
                long idx = std::strtol(seg[1].c_str(), &end, 10);
                // Text left over after the number, as in "3x", is refused. The test for a negative
                // index must come before the cast, which would turn -1 into a huge position.
                if (*end || idx < 0 || std::size_t(idx) >= lt->second.size()) {
                    error = "index " + seg[1] + " is outside \"" + seg[0] + "\"";
                    return nullptr;
                }
                e = lt->second[std::size_t(idx)];
                // The index was the second part, so the walk goes on with the third: in
                // "cells/3/Label" it starts at "Label".
                i = 2;
            }
        }
        if (!e) e = p->findElement(seg[0]);
        if (!e) {
            error = "no element \"" + seg[0] + "\" in scene \"" + p->sceneName() + "\"";
            return nullptr;
        }
        for (; i < seg.size(); ++i) {
            char* end = nullptr;
            long idx = std::strtol(seg[i].c_str(), &end, 10);
            Element* next = nullptr;
            // A part made up wholly of a number is taken as a position, even if a child has that
            // name. The empty test is needed because `strtol` reads an empty text as 0 with
            // nothing left over.
            if (!seg[i].empty() && *end == '\0') {
                if (RowList* rows = e->rows()) {
                    // A long list's row i: made when it does not exist yet, and laid out where it lies.
                    const bool made = idx >= 0 && !rows->existing(std::size_t(idx));
                    next = idx >= 0 ? rows->row(std::size_t(idx)) : nullptr;
                    if (next && made) player()->layout();
                } else {
                    next = idx >= 0 ? e->child(std::size_t(idx)) : nullptr;
                }
            } else {
                // Direct children come first, so a near child wins over whatever `find` would give
                // for the same name. Children marked as destroyed are still in the list and have
                // to be passed over here.
                for (auto& c : e->children)
                    if (c->name == seg[i] && !c->destroyed) {
                        next = c.get();
                        break;
                    }
                if (!next) next = e->find(seg[i]);
            }
            if (!next) {
                error = "no \"" + seg[i] + "\" under \"" + e->name + "\" (path " + path + ")";
                return nullptr;
            }
            e = next;
        }
        return e;
    }

    // ---- Queries --------------------------------------------------------------------------------------

    json elementJson(const std::string& path, Element& e) {
        // An element counts as an image when its colour is not fully transparent or it has a
        // sprite or picture. This decides which colour "color" reports: the image's colour wins,
        // and the text colour is used only when there is no image.
        const bool image = e.color().a > 0 || !e.sprite().empty() || e.picture();
        json j;
        j["path"] = path;
        j["name"] = e.name;
        j["active"] = e.active();
        j["visible"] = e.visible();
        // Parts the element does not have are written as null, so a script can tell "no text" from
        // an empty text.
        j["text"] = e.hasText() ? json(e.text()) : json(nullptr);
        j["color"] = image ? colorJson(e.color()) : e.hasText() ? colorJson(e.textColor()) : json(nullptr);
        j["fill"] = e.hasFill() ? json(e.fill()) : json(nullptr);
        j["value"] = e.isProgress() ? json(e.value()) : json(nullptr);
        j["scale"] = json::array({e.scaleX(), e.scaleY(), e.scaleZ()});
        j["interactable"] = e.isButton() || e.isInput() ? json(e.interactable()) : json(nullptr);
        if (e.isInput()) {
            j["focused"] = player() && player()->focusRequest() == &e;
            j["placeholder"] = e.placeholder();
        }
        j["sprite"] = e.sprite().empty() ? json(nullptr) : json(e.sprite());
        j["picture"] = e.picture() ? json{{"width", e.picture()->width}, {"height", e.picture()->height}} : json(nullptr);
        // Rows of a long list are made on demand, so its size comes from the list itself and not
        // from the children that exist so far.
        j["children"] = e.rows() ? e.rows()->size() : e.children.size();
        j["rect"] = json::array({e.rect.x, e.rect.y, e.rect.w, e.rect.h});
        // Every other property under its own name, as it stands.
        Element::forEachProperty([&](const PropertyInfo& p, auto get, auto) {
            // Keys written above keep their form, even when they hold null: a "value" set to null
            // for an element that is no progress bar is not replaced by the raw property.
            if (j.contains(p.name)) return;
            using T = std::decay_t<decltype(get(e))>;
            // The getters return different types, and the branches are chosen at compile time so
            // that only a conversion that fits the type is compiled. A binding is shown as
            // "target.op", or as the op alone without a target; a picture only as present or not.
            const T& v = get(e);
            if constexpr (std::is_same_v<T, Color>) j[p.name] = colorJson(v);
            else if constexpr (std::is_enum_v<T>) j[p.name] = int(v);
            else if constexpr (std::is_same_v<T, Binding>)
                j[p.name] = v.empty() ? json(nullptr) : json(v.target.empty() ? v.op : v.target + "." + v.op);
            else if constexpr (std::is_same_v<T, platform::PictureHandle>) j[p.name] = v != nullptr;
            else j[p.name] = v;
        });
        return j;
    }

    // Runs a query; returns false (with an error printed) when it cannot.
    bool query(const std::vector<Word>& w, std::size_t from, std::size_t to, json& result) {
        // The query's words run from `from` up to, but not including, `to`. A plain query covers
        // the whole line, while `expect` leaves out its pointer and value: for `expect get Title
        // /text "Hi"` the range is 1 to 3, which gives "get" with one argument.
        const std::string q = w[from].text;
        auto arg = [&](std::size_t k) { return from + k < to ? w[from + k].text : std::string(); };
        auto args = to - from - 1;
        if (q == "scene") {
            if (needApp()) return false;
            result = {{"scene", player()->sceneName()}};
        } else if (q == "get" && args == 1) {
            std::string err;
            Element* e = resolve(arg(1), err);
            // `fail` prints the message and its status is dropped by the comma; the caller only
            // needs to know that the error is already out.
            if (!e) return fail(err), false;
            result = elementJson(arg(1), *e);
        } else if (q == "anim" && args == 1) {
            std::string err;
            Element* e = resolve(arg(1), err);
            if (!e) return fail(err), false;
            if (!e->animator) return fail("\"" + arg(1) + "\" has no animator"), false;
            json fired = e->animator->takeFired();
            result = {{"path", arg(1)},
                      {"bools", e->animator->bools()},
                      {"ints", e->animator->ints()},
                      {"fired", fired}};
        } else if (q == "particles" && args == 1) {
            std::string err;
            Element* e = resolve(arg(1), err);
            if (!e) return fail(err), false;
            if (!e->particles()) return fail("\"" + arg(1) + "\" has no particle effect"), false;
            result = {{"path", arg(1)},
                      {"playing", e->particles()->isPlaying()},
                      {"emitting", e->particles()->emitting()},
                      {"alive", e->particles()->alive()},
                      {"emitted", e->particles()->emitted()}};
        } else if (q == "field" && args == 1) {
            if (needApp()) return false;
            Behaviour* c = player()->controller();
            if (!c) return fail("scene \"" + player()->sceneName() + "\" has no controller"), false;
            Reflection r = reflect(*c);
            // The reflected fields are functions, called below to read the value at the moment of
            // the query.
            auto it = r.fields.find(arg(1));
            if (it == r.fields.end()) return fail(std::string(c->className()) + " has no field \"" + arg(1) + "\""), false;
            result = {{"field", arg(1)}, {"value", it->second()}};
        } else if (q == "hub") {
            if (needApp()) return false;
            // Counts the behaviours whose class is "Manager" and shows the fields of the first.
            // The count goes into the answer, so a script can check that there is exactly one;
            // with none, the answer holds just a count of 0.
            int hubs = 0;
            Behaviour* hub = nullptr;
            for (Behaviour* b : player()->behaviours())
                if (std::string(b->className()) == "Manager") {
                    ++hubs;
                    if (!hub) hub = b;
                }
            result = json::object();
            if (hub) {
                Reflection r = reflect(*hub);
                for (auto& name : r.order) result[name] = r.fields[name]();
            }
            result["hubs"] = hubs;
        } else if (q == "record" && args == 1) {
            // The argument is joined on as it stands, so it brings its own leading slash, as in
            // `put`.
            const std::string path = device_->files->dataPath() + arg(1);
            result = recordFileJson(*device_->files, *device_->serializer, path);
        } else if (q == "files" && args == 1) {
            const std::string dir = device_->files->dataPath() + arg(1);
            json names = json::array();
            for (auto& f : device_->files->listFiles(dir)) names.push_back(platform::Files::fileName(f));
            result = {{"dir", arg(1)}, {"files", names}};
        } else if (q == "settings") {
            result = json::object();
            for (auto& e : device_->settings->entries()) {
                // The type stands beside the value because `expect` takes 1 and 1.0 as equal and
                // could not tell an int from a float otherwise. In a pointer, a slash inside a key
                // is written ~1.
                if (e.type == platform::SettingType::Int) result[e.key] = {{"type", "int"}, {"value", e.i}};
                if (e.type == platform::SettingType::Float) result[e.key] = {{"type", "float"}, {"value", e.f}};
                if (e.type == platform::SettingType::String) result[e.key] = {{"type", "string"}, {"value", e.s}};
            }
        } else if (q == "notifications") {
            result = device_->notifications->query();
        } else if (q == "audio") {
            result = {{"events", device_->audio->takeEvents()}};
        } else if (q == "android") {
            // The calls into the Android side since the last look, in order.
            result = {{"calls", std::exchange(device_->android->calls, json::array())}};
        } else if (q == "log") {
            result = {{"lines", device_->log.take()}};
        } else if (q == "system") {
            result = device_->system.query();
        } else if (q == "problems") {
            // Gives an empty list instead of an error while the app is not running.
            result = {{"problems", player() ? player()->problems() : std::vector<std::string>{}}};
        } else {
            // Commands whose arguments do not fit end up here as well: `wait abc` fails the number
            // test in `command`, is tried as a query and gets this message.
            return fail("unknown command \"" + q + "\" (or wrong arguments)"), false;
        }
        return true;
    }

    // ---- Commands -------------------------------------------------------------------------------------

    int command(const std::vector<Word>& w) {
        // The conditions below test the argument count and form along with the name, so a line
        // that fits none of them falls through to the queries at the end. The count has to be
        // tested before `num`, which reads the word at its index without checking that it exists.
        const std::string& c = w[0].text;
        const std::size_t n = w.size() - 1;
        // Accepts a word only if the whole of it is a number, and stores the value as a side
        // effect; the branches rely on that, using `a`, `b` and `d` after their conditions have
        // filled them.
        auto num = [&](std::size_t i, double& v) {
            char* end = nullptr;
            v = std::strtod(w[i].text.c_str(), &end);
            return !w[i].text.empty() && *end == '\0';
        };
        double a = 0, b = 0, d = 0;

        if (c == "now" && n == 1) {
            auto t = DateTime::parseIso(w[1].text);
            if (!t) return fail("bad date-time \"" + w[1].text + "\" (use 2025-03-10T14:20:00)");
            device_->clock.set(*t);
        } else if (c == "fps" && n == 1 && num(1, a) && a > 0) {
            device_->setFps(int(a));
        } else if (c == "seed" && n == 1 && num(1, a)) {
            device_->random.seed(unsigned(a));
        } else if (c == "setting" && n == 3) {
            const std::string& type = w[1].text;
            if (type == "int" && num(3, a)) device_->settings->setInt(w[2].text, int(a));
            else if (type == "float" && num(3, a)) device_->settings->setFloat(w[2].text, float(a));
            else if (type == "string") device_->settings->setString(w[2].text, w[3].text);
            else return fail("setting int|float|string KEY VALUE");
        } else if (c == "env" && (n == 1 || n == 2)) {
            // env NAME [VALUE]: the device's environment variable (an address setting); without a value it is unset.
            if (n == 2) device_->system.env[w[1].text] = w[2].text;
            else device_->system.env.erase(w[1].text);
        } else if (c == "disk" && n == 2 && w[1].text == "full" && (w[2].text == "on" || w[2].text == "off")) {
            // disk full on|off: every write to the device's files fails as on a full disk, or works again.
            device_->simFiles->setFull(w[2].text == "on");
        } else if (c == "open" && n == 1 && (w[1].text == "ok" || w[1].text == "fail")) {
            device_->system.opens = w[1].text == "ok";
        } else if (c == "notify" && n == 1 && (w[1].text == "on" || w[1].text == "off")) {
            // notify on|off: whether the device has a notification service that shows what is sent.
            device_->notifications->setAvailable(w[1].text == "on");
        } else if (c == "net" && n == 1 && (w[1].text == "online" || w[1].text == "offline")) {
            device_->http.setOnline(w[1].text == "online");
        } else if (c == "http" && n == 3 && num(2, a)) {
            platform::Bytes body;
            // A dash gives the route an empty body; any other word names a file, read in binary so
            // that its bytes arrive unchanged.
            if (w[3].text != "-") {
                std::ifstream f(scriptPath(w[3].text), std::ios::binary);
                if (!f) return fail("cannot read " + w[3].text);
                body.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
            }
            device_->http.route(w[1].text, long(a), std::move(body));
        } else if (c == "put" && n == 2) {
            // put NAME FILE: the record that the JSON file beside the script describes (the form `records
            // dump` writes), written into the device's data folder as NAME ("/Historico.dat").
            std::ifstream f(scriptPath(w[2].text), std::ios::binary);
            if (!f) return fail("cannot read " + w[2].text);
            const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
            // From here on `json` is this variable and hides the type of that name, hence the full
            // name in the call. With exceptions turned off, bad text gives a discarded value,
            // which is tested next.
            auto json = nlohmann::json::parse(text, nullptr, false);
            if (json.is_discarded()) return fail(w[2].text + " is not JSON");
            auto record = recordFromJson(json);
            if (!record) return fail(w[2].text + ": " + record.error());
            auto written = writeRecord(*device_->files, *device_->serializer, device_->files->dataPath() + w[1].text, *record);
            if (!written) return fail("cannot write " + w[1].text + ": " + written.error());
        } else if (c == "pick" && n == 1) {
            // Answers are added at the back, so several `pick` lines keep their order. A cancelled
            // choice is an empty optional, which keeps it apart from a path.
            if (w[1].text == "cancel") device_->picker->answers.push_back(std::nullopt);
            else device_->picker->answers.push_back(std::filesystem::absolute(scriptPath(w[1].text)).string());
        } else if (c == "permission" && n == 2 && (w[2].text == "granted" || w[2].text == "denied")) {
            device_->permissions.set(w[1].text, w[2].text == "granted");
        } else if (c == "culture" && n == 1) {
            device_->setCulture(w[1].text);
        } else if (c == "start" && n == 0) {
            auto r = device_->start(registry_, options_.firstScene);
            if (!r) return fail(r.error());
        } else if (c == "restart" && n == 0) {
            // The device object stays the same and only the app is stopped and started, so the
            // restarted app works with the same data folder.
            device_->stop();
            auto r = device_->start(registry_, options_.firstScene);
            if (!r) return fail(r.error());
        } else if (c == "wait" && n == 1 && num(1, a) && a >= 0) {
            if (int s = needApp()) return s;
            frames(framesFor(a));
        } else if (c == "settle" && n == 0) {
            // Runs frames until the tasks (downloads, imports, backups, copies, photos) have all ended and
            // handed their answers back and nothing waits to reach the app, at most two minutes of the
            // device's time, then two more frames so that the answers reach the screen. Tasks run in step
            // with the frames, so what a script sees does not depend on the machine's speed.
            if (int s = needApp()) return s;
            // Two minutes in frames: 6000 at a frame time of 0.02.
            const long most = framesFor(120);
            long ran = 0;
            // The queue is checked as well as the tasks, because a finished task may still have an
            // answer waiting there. `ran` goes up even when the app has quit and `frames` does
            // nothing, so the loop ends in that case too.
            while ((!device_->tasks->idle() || !device_->queue.empty()) && ran < most) {
                frames(1);
                ++ran;
            }
            if (!device_->tasks->idle()) return fail("settle: a task is still running after two minutes");
            frames(2);
        } else if (c == "frames" && n == 1 && num(1, a) && a >= 0) {
            if (int s = needApp()) return s;
            frames(long(a));
        } else if (c == "away" && n == 1 && num(1, a) && a >= 0) {
            if (int s = needApp()) return s;
            device_->away(a);
        } else if (c == "tap" && n == 1) {
            if (int s = needApp()) return s;
            std::string err;
            Element* e = resolve(w[1].text, err);
            if (!e) return fail(err);
            if (!e->visible()) return fail("tap refused: \"" + w[1].text + "\" is not visible");
            if (!e->isButton() && !e->isInput()) return fail("tap refused: \"" + w[1].text + "\" is not a control");
            if (!e->interactable()) return fail("tap refused: \"" + w[1].text + "\" refuses taps");
            // Positions are brought up to date first, so that the check for a covering element
            // works on the current layout.
            player()->layout();
            if (Element* cover = player()->coveredBy(*e))
                return fail("tap refused: \"" + w[1].text + "\" is covered by \"" + cover->name + "\"");
            player()->tapElement(*e);
            // One frame after the tap lets the app act on it before the next script line looks at
            // the result.
            frames(1);
        } else if (c == "call" && n >= 1) {
            if (int s = needApp()) return s;
            Behaviour* ctl = player()->controller();
            if (!ctl) return fail("scene \"" + player()->sceneName() + "\" has no controller");
            std::vector<Arg> args;
            for (std::size_t i = 2; i < w.size(); ++i) {
                const Word& x = w[i];
                // The order of these tests fixes the argument types. Quotes come first, so "true",
                // "5" and "@Shop" in quotes stay text; bare, they become a flag, a number and the
                // element at that path. A bare word that fits none of these is passed as text.
                if (x.quoted) args.push_back(Arg::str(x.text));
                else if (x.text == "true" || x.text == "false") args.push_back(Arg::flag(x.text == "true"));
                else if (!x.text.empty() && x.text[0] == '@') {
                    std::string err;
                    Element* e = resolve(x.text.substr(1), err);
                    if (!e) return fail(err);
                    args.push_back(Arg::elem(e));
                } else if (num(i, d)) args.push_back(Arg::num(d));
                else args.push_back(Arg::str(x.text));
            }
            if (auto called = ctl->callOperation(w[1].text, args); !called) return fail(called.error());
            frames(1);
        } else if (c == "type" && n == 2) {
            if (int s = needApp()) return s;
            std::string err;
            Element* e = resolve(w[1].text, err);
            if (!e) return fail(err);
            // Only the kind of element is checked here. Unlike `tap`, this also reaches a field
            // that is hidden or refuses taps.
            if (!e->isInput()) return fail("\"" + w[1].text + "\" is not an input field");
            player()->changeInput(*e, w[2].text);
            frames(1);
        } else if (c == "touch" && (n == 3 || n == 4) && num(2, a) && num(3, b)) {
            if (int s = needApp()) return s;
            static const std::map<std::string, TouchPhase> phases = {{"began", TouchPhase::Began},
                                                                     {"moved", TouchPhase::Moved},
                                                                     {"stationary", TouchPhase::Stationary},
                                                                     {"ended", TouchPhase::Ended}};
            auto it = phases.find(w[1].text);
            if (it == phases.end()) return fail("touch began|moved|stationary|ended X Y [FINGER]");
            Touch t;
            t.phase = it->second;
            t.x = float(a);
            t.y = float(b);
            // Without a finger number the touch keeps its default one.
            if (n == 4 && num(4, d)) t.fingerId = int(d);
            // The touch is seen for this one frame, so a full gesture needs a line for each phase.
            frames(1, {t});
        } else if (c == "hold" && n == 3 && num(1, a) && num(2, b) && num(3, d)) {
            if (int s = needApp()) return s;
            // `frames` would hand over the touch in the first frame only, so the loop repeats it
            // for finger 0 throughout: 1 second at a frame time of 0.02 gives 50 touches. No began
            // or ended phase is sent; a script adds those with `touch`.
            const long count = framesFor(a);
            for (long i = 0; i < count && player(); ++i)
                device_->frame(device_->frameTime(), {Touch{0, TouchPhase::Stationary, float(b), float(d)}});
        } else if (c == "answer" && n == 3) {
            // The Android side answering the bridge: answer OBJECT METHOD "ARG".
            if (int s = needApp()) return s;
            device_->android->answer(w[1].text, w[2].text, w[3].text);
            frames(1);
        } else if (c == "screenshot" && n == 1) {
            if (int s = needApp()) return s;
            if (!hooks_.screenshot) return fail("screenshots need the desktop renderer, which this build lacks");
            auto r = hooks_.screenshot(*player(), *device_, scriptPath(w[1].text));
            if (!r) return fail(r.error());
        } else if (c == "expect" && n >= 3) {
            json actual;
            // The last two words are the pointer and the value, and the condition of at least
            // three arguments leaves one or more words for the query. A query that fails has
            // already printed its error, so only the status is returned.
            if (!query(w, 1, w.size() - 2, actual)) return 1;
            const Word& pointer = w[w.size() - 2];
            const Word& value = w[w.size() - 1];
            json expected;
            // A quoted value is compared as text, a bare one is read as JSON: "5" expects the
            // text, 5 the number, and null an absent or null value. A bare word such as hello is
            // not JSON and is refused.
            if (value.quoted) {
                expected = value.text;
            } else {
                expected = json::parse(value.text, nullptr, false);
                if (expected.is_discarded()) return fail("expected value is not JSON: " + value.text);
            }
            json got;
            // `at` throws when the pointer leads to nothing. That counts as null, so expecting
            // null succeeds for a missing value, while any other expectation fails.
            try {
                got = actual.at(json::json_pointer(pointer.text));
            } catch (const std::exception&) {
                got = nullptr;
                if (!expected.is_null()) {
                    // With no value to show at the pointer, the whole answer is printed, which
                    // helps to find the right pointer. A plain mismatch further down prints only
                    // the value that differed.
                    print({{"fail", "no " + pointer.text + " in the answer"}, {"line", lineNo_}, {"expected", expected},
                           {"actual", actual}});
                    return 1;
                }
            }
            if (!jsonEqual(got, expected)) {
                print({{"fail", pointer.text}, {"line", lineNo_}, {"expected", expected}, {"actual", got}});
                return 1;
            }
        } else {
            // Whatever matched no command is tried as a query over all its words, and its answer
            // is the line's output. Commands that succeed print nothing here.
            json result;
            if (!query(w, 0, w.size(), result)) {
                return 1;
            }
            print(result);
        }
        return 0;
    }

    std::ostream& out_;
    // This and the other references are not owned; the caller's objects have to outlive the
    // driver.
    const ScriptOptions& options_;
    const BehaviourRegistry& registry_;
    const ScriptHooks& hooks_;
    std::unique_ptr<SimDevice> device_;
    // Empty unless the run made its own folder; the destructor deletes whatever this names, with
    // all its contents.
    std::string tempDir_;
    long lineNo_ = 0;
};

}  // namespace

// The status is worked out before the driver is destroyed, so by the time the caller gets it the
// device is gone and a temporary data folder has been cleared away.
int runScript(std::istream& in, std::ostream& out, const ScriptOptions& options, const BehaviourRegistry& registry,
              const ScriptHooks& hooks) {
    Driver d(out, options, registry, hooks);
    return d.run(in);
}

}  // namespace quorane::backend
