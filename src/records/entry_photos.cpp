#include "records/entry_photos.h"

#include <algorithm>

#include "platform/file_handling.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/photo_loader.h"

namespace quorane {

platform::Picture EntryPhotos::centredSquare(const platform::Picture& picture) {
    const int w = picture.width, h = picture.height;
    const int side = std::min(w, h);
    if (side <= 0) return {};
    const int x0 = h < w ? (w - h) / 2 : 0;
    const int y0 = h < w ? 0 : (h - w) / 2;
    platform::Picture out = platform::Picture::blank(side, side);
    for (int y = 0; y < side; ++y)
        std::copy_n(&picture.at(x0, y0 + y), side, &out.at(0, y));
    return out;
}

std::string EntryPhotos::photoName(DateTime t) { return t.format("ddMMyyyymmss"); }

bool EntryPhotos::exists(const std::string& name) const { return s_.files->exists(fileOf(name)); }

std::string EntryPhotos::newName(DateTime now) {
    DateTime t = now;
    std::string name = photoName(t);
    // An hour's worth of seconds always holds a free name: a name repeats only an hour later.
    for (int i = 0; i < 3600 && (given_.count(name) || exists(name)); ++i) {
        t = t.addSeconds(1);
        name = photoName(t);
    }
    given_.insert(name);
    return name;
}

void EntryPhotos::save(platform::PictureHandle picture, const std::string& name) {
    s_.fileHandling->requestStorageWritePermission();
    platform::Log& log = *s_.log;
    const std::string file = name + ".jpg";
    ++*pending_;
    s_.fileHandling->savePicture(std::move(picture), folder_, file, [&log, file, pending = pending_](Result<void> done) {
        --*pending;
        if (!done) log.line("Erro: a foto " + file + " não foi gravada: " + done.error());
    });
}

void EntryPhotos::remove(const std::string& name) {
    const std::string file = fileOf(name);
    if (!s_.files->exists(file)) return;
    s_.fileHandling->requestStorageWritePermission();
    auto removed = s_.files->remove(file);
    if (!removed) s_.log->line("Erro: a foto " + file + " não foi apagada: " + removed.error());
    else if (s_.photos) s_.photos->forget(file);
}

}  // namespace quorane
