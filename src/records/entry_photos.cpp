/*
 * Crops and shrinks pictures, and names, writes and deletes the photo files of entries. A new
 * photo first gets a name from newName, which reserves it, and then goes to save, which does not
 * wait for the outcome. The answer lowers the pending count and, on an error, adds to the failures
 * that takeFailures hands out. Both are shared with the callback, so an answer may come after this
 * object is gone; the log, held by reference, must outlive it.
 */
#include "records/entry_photos.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/file_handling.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/photo_loader.h"

namespace quorane {

platform::Picture EntryPhotos::centredSquare(const platform::Picture& picture) {
    const int w = picture.width, h = picture.height;
    const int side = std::min(w, h);
    // A picture without pixels gives an empty one.
    if (side <= 0) return {};
    // 100 x 60 gives side 60 from x 20, y 0; 60 x 100 gives side 60 from x 0, y 20. An odd
    // difference rounds down.
    const int x0 = h < w ? (w - h) / 2 : 0;
    const int y0 = h < w ? 0 : (h - w) / 2;
    platform::Picture out = platform::Picture::blank(side, side);
    for (int y = 0; y < side; ++y)
        std::copy_n(&picture.at(x0, y0 + y), side, &out.at(0, y));
    return out;
}

platform::Picture EntryPhotos::scaledToFit(const platform::Picture& picture, int side) {
    const int w = picture.width, h = picture.height;
    if (w <= 0 || h <= 0 || side <= 0 || (w <= side && h <= side)) return picture;
    // The longer side sets the factor: 4000 x 3000 into 1000 gives 4, so 1000 x 750. The lower
    // limit of 1 keeps a thin picture alive: 1000 x 1 into 100 gives 100 x 1.
    const double f = double(std::max(w, h)) / side;
    const int ow = std::max(1, int(w / f + 0.5)), oh = std::max(1, int(h / f + 0.5));
    platform::Picture out = platform::Picture::blank(ow, oh);
    for (int oy = 0; oy < oh; ++oy) {
        // Each band ends where the next begins, so no source row is missed or counted twice: 5
        // rows into 2 gives rows 0 to 1 and 2 to 4. The 64-bit product keeps large sizes from
        // overflowing.
        const int y0 = int(std::int64_t(oy) * h / oh), y1 = std::max(y0 + 1, int(std::int64_t(oy + 1) * h / oh));
        for (int ox = 0; ox < ow; ++ox) {
            const int x0 = int(std::int64_t(ox) * w / ow), x1 = std::max(x0 + 1, int(std::int64_t(ox + 1) * w / ow));
            std::uint32_t r = 0, g = 0, b = 0, a = 0;
            for (int y = y0; y < y1; ++y)
                for (const platform::Rgba* p = &picture.at(x0, y), *end = p + (x1 - x0); p != end; ++p)
                    r += p->r, g += p->g, b += p->b, a += p->a;
            // Adding half of n before dividing rounds to the nearest value: a sum of 7 over 4
            // pixels gives 2, not 1.
            const std::uint32_t n = std::uint32_t((x1 - x0) * (y1 - y0));
            out.at(ox, oy) = {std::uint8_t((r + n / 2) / n), std::uint8_t((g + n / 2) / n),
                              std::uint8_t((b + n / 2) / n), std::uint8_t((a + n / 2) / n)};
        }
    }
    return out;
}

std::string EntryPhotos::photoName(DateTime t) { return t.format("ddMMyyyymmss"); }

bool EntryPhotos::exists(const std::string& name) const { return s_.files->exists(fileOf(name)); }

std::string EntryPhotos::newName(DateTime now) {
    DateTime t = now;
    // Names given out count beside the files, because a photo still being written has no file to
    // find. If the name ending in 0559 is taken, the one ending in 0600 is tried next.
    std::string name = photoName(t);
    // An hour's worth of seconds always holds a free name: a name repeats only an hour later.
    for (int i = 0; i < 3600 && (given_.count(name) || exists(name)); ++i) {
        t = t.addSeconds(1);
        name = photoName(t);
    }
    // The name stays reserved for the life of this object, even after a failed save or a removal.
    given_.insert(name);
    return name;
}

void EntryPhotos::save(platform::PictureHandle picture, const std::string& name) {
    s_.fileHandling->requestStorageWritePermission();
    // Taken out here so that the callback need not hold this object.
    platform::Log& log = *s_.log;
    const std::string file = name + ".jpg";
    // Raised before the call, so an answer that comes during it cannot take the count below zero.
    ++*pending_;
    s_.fileHandling->savePicture(std::move(picture), folder_, file,
                                 [&log, file, name, pending = pending_, failed = failed_](Result<void> done) {
                                     --*pending;
                                     if (done) return;
                                     log.line("Erro: a foto " + file + " não foi gravada: " + done.error());
                                     failed->push_back({name, done.fileError()});
                                 });
}

std::vector<EntryPhotos::Failure> EntryPhotos::takeFailures() {
    std::vector<Failure> out;
    // The swap leaves the shared list empty, so a failure is handed out once.
    out.swap(*failed_);
    return out;
}

void EntryPhotos::remove(const std::string& name) {
    const std::string file = fileOf(name);
    if (!s_.files->exists(file)) return;
    s_.fileHandling->requestStorageWritePermission();
    // The loaded picture is forgotten only once the file is gone; after a failed removal it stays.
    auto removed = s_.files->remove(file);
    if (!removed) s_.log->line("Erro: a foto " + file + " não foi apagada: " + removed.error());
    else if (s_.photos) s_.photos->forget(file);
}

}  // namespace quorane
