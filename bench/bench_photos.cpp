// The names book opened on 1,000 names, each with a 3000 x 3000 photo: the longest frame once the list is
// shown, the time until every box shows its photo, and the peak resident memory, first with the small copies
// still to be made and then with them made.
//   build/bench/bench_photos [entries] [side]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/app.h"
#include "backends/common/paths.h"
#include "backends/common/posix_files.h"
#include "backends/common/stb_pictures.h"
#include "backends/sim/sim_app.h"
#include "core/records/nrbf_serializer.h"
#include "core/records/record_file.h"

namespace {

using namespace quorane;
using Clock = std::chrono::steady_clock;

// Walks the status lines until the one labelled VmHWM, the resident high-water mark in kB. The
// label is six characters long, so the number is read from index 6; strtol skips the blanks before
// it and stops at the unit. Gives -1 when no such line is found.
long peakKb() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// Forgets the peak so far, so that the figure covers the opening only.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Encodes one picture and copies its file for each entry, so the setup pays for a single PNG
// encoding however many entries there are.
void makeData(const std::string& dir, int entries, int side) {
    std::filesystem::create_directories(dir + "/Fotos/Livro");
    {
        // The block frees the pixels (36 MB at side 3000, four bytes each) and the PNG before the
        // records are built.
        platform::Picture p = platform::Picture::blank(side, side);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                p.at(x, y) = {std::uint8_t(x * 255 / side), std::uint8_t(y * 255 / side), std::uint8_t((x ^ y) & 255),
                              255};
        backend::StbPictures pictures;
        auto png = pictures.encodePng(p);
        std::ofstream(dir + "/Fotos/Livro/model.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png->data()), std::streamsize(png->size()));
    }
    Lista lista;
    lista.nomes.emplace();
    for (int i = 0; i < entries; ++i) {
        char name[32];
        // The running index ends the name, so no two entries share a photo file: i = 29 gives
        // "020620240029".
        std::snprintf(name, sizeof name, "%02d%02d2024%04d", 1 + i % 28, 1 + i % 12, i);
        Nomes n;
        // Starting at 100000 keeps the numbers six digits wide, so text order matches index order
        // up to 900,000 entries.
        n.nome = "Nome " + std::to_string(100000 + i);
        n.pathPhoto = std::string(name);
        n.prayers = i % 120;
        lista.nomes->push_back(n);
        std::filesystem::copy_file(dir + "/Fotos/Livro/model.png", dir + "/Fotos/Livro/" + name + ".jpg",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // Leaves only the entries' own photos in the folder.
    std::filesystem::remove(dir + "/Fotos/Livro/model.png");
    backend::PosixFiles files(dir);
    NrbfSerializer serializer;
    writeRecord(files, serializer, dir + "/Livro.dat", AnyRecord{lista});
}

struct Opening {
    double longestFrameMs = 0;  // once the list is shown
    double allShownS = 0;       // from the opening until every box shows its photo
    long frames = 0;
    int shown = 0;
};

// Runs a new device on the same directory for each call, so only what is on disk carries over from
// one opening to the next. If the start fails, the zeroed result is returned.
Opening open(const std::string& dir, const BehaviourRegistry& registry, int entries) {
    backend::SimOptions o;
    o.dataDir = dir;
    o.resourceDirs = backend::builtinResourceDirs();
    o.sceneDirs = {backend::scenesDir()};
    backend::SimDevice device(o);
    device.setTaskWorkers(2);
    Opening r;
    const auto started = Clock::now();
    if (!device.start(registry, "Livro")) return r;
    Element* parent = device.player()->findElement("parent");
    const auto deadline = started + std::chrono::minutes(20);
    for (;;) {
        const auto t0 = Clock::now();
        device.frame(1.f / 60);
        const auto t1 = Clock::now();
        ++r.frames;
        int shown = 0, boxes = 0;
        for (auto& box : parent->children) {
            // Destroyed boxes can still be among the children; counting them would upset the
            // comparison with entries below.
            if (box->destroyed) continue;
            ++boxes;
            // The photo sits at child 0, 2, 0, 0 of its box. A box where a step of that path is
            // missing counts as not shown yet.
            Element* photo = box->child(0) ? box->child(0)->child(2) : nullptr;
            photo = photo && photo->child(0) ? photo->child(0)->child(0) : nullptr;
            if (photo && photo->picture()) ++shown;
        }
        // Frames that end with fewer boxes than entries are left out. The t0 to t1 span excludes
        // the counting above.
        if (boxes == entries) r.longestFrameMs = std::max(r.longestFrameMs, std::chrono::duration<double, std::milli>(t1 - t0).count());
        r.shown = shown;
        if (shown == entries || t1 > deadline) break;
        // Paces to 60 Hz from this frame's own start, so a 40 ms frame is followed at once by the
        // next, with no catching up.
        std::this_thread::sleep_until(t0 + std::chrono::microseconds(16667));
    }
    r.allShownS = std::chrono::duration<double>(Clock::now() - started).count();
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    const int entries = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int side = argc > 2 ? std::atoi(argv[2]) : 3000;
    std::string tmpl = (std::filesystem::temp_directory_path() / "quorane-bench-photos-XXXXXX").string();
    // mkdtemp fills in the X's inside tmpl itself, hence the writable string.
    const std::string dir = mkdtemp(tmpl.data());
    makeData(dir, entries, side);
    BehaviourRegistry registry;
    registerAppBehaviours(registry);
    // The order matters: the second pass relies on the files the first left in dir.
    for (const char* pass : {"first opening (small copies made)", "second opening (small copies read)"}) {
        resetPeak();
        const Opening r = open(dir, registry, entries);
        std::printf("%s: %d of %d photos shown after %.1f s, %ld frames, longest frame once listed %.1f ms, "
                    "peak resident memory %.0f MB\n",
                    pass, r.shown, entries, r.allShownS, r.frames, r.longestFrameMs, double(peakKb()) / 1024);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return 0;
}
