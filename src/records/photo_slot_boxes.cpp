// The photo slot's photos in the list's boxes: asked for as a box comes, released as it goes, within a
// budget; the picked photo saved.
#include "records/photo_slot.h"

#include <algorithm>
#include <vector>

#include "core/plugin.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/photo_loader.h"
#include "platform/services.h"
#include "platform/tasks.h"
#include "records/box_list.h"
#include "records/entry_photos.h"
#include "runtime/scenes.h"

namespace quorane {

// Empty names have no file and are left out. The side is the one the boxes are decoded at, so the
// copies made here fit what show() later asks for.
void PhotoSlot::prepareBoxes(const std::vector<std::string>& names) {
    if (!photos_ || !services_ || !services_->photos) return;
    std::vector<std::string> files;
    files.reserve(names.size());
    for (const std::string& name : names)
        if (!name.empty()) files.push_back(photos_->fileOf(name));
    services_->photos->prepare(std::move(files), kBoxPhotoSide);
}

void PhotoSlot::showInBox(Element* target, const std::string& file, int side) {
    const std::string key = file + "#" + std::to_string(side);
    // Noted before looking for a kept picture, since trimKept() takes a picture as shown when some
    // entry here has its key.
    wanted_[target] = {key, file, side};
    if (auto kept = kept_.find(key); kept != kept_.end()) {
        kept->second.shown = ++shows_;
        target->setPicture(kept->second.picture);
        target->setSprite({});
        framed(target, true);
        return;
    }
    // asked_ counts the boxes waiting for one key. When three boxes want the same photo, the first
    // finds 0 and starts the load; the others raise the count to 2 and 3 and share its answer.
    if (asked_[key]++ > 0) return;  // on its way for another box
    std::weak_ptr<int> alive = alive_;
    services_->photos->load(file, side, [this, alive, key](Result<platform::PictureHandle> picture) {
        if (alive.expired()) return;
        // Forgotten on failure too, so that a later showInBox() for this photo can ask the loader
        // again.
        asked_.erase(key);
        if (!picture) {
            services_->log->line("Foto: " + picture.error());
            return;  // the default picture stays
        }
        kept_[key] = {*picture, ++shows_};
        // The boxes are looked up by key when the answer comes, as some may have joined or moved
        // on to another photo since the load began.
        for (auto& [shown, wanted] : wanted_)
            if (wanted.key == key) {
                shown->setPicture(*picture);
                shown->setSprite({});
                framed(shown, true);
            }
        trimKept();
    });
}

void PhotoSlot::unwant(Element* target) {
    auto it = wanted_.find(target);
    if (it == wanted_.end()) return;
    // Moved out first, because the erase destroys the map's copy while its key, file and side are
    // still needed below.
    const Wanted wanted = std::move(it->second);
    wanted_.erase(it);
    auto asked = asked_.find(wanted.key);
    // No entry here means the load was answered or the picture came from kept_, so there is
    // nothing to cancel. With two boxes waiting, the first to go leaves 1 and the load goes on.
    if (asked != asked_.end() && --asked->second <= 0) {
        // Nobody wants it any more: a picture still waiting is dropped.
        asked_.erase(asked);
        if (services_ && services_->photos) services_->photos->cancel(wanted.file, wanted.side);
    }
}

void PhotoSlot::released(Element& box) {
    // Collected first, since unwant() erases from wanted_ and would break the loop over it.
    std::vector<Element*> inside;
    for (auto& [target, wanted] : wanted_)
        for (const Element* e = target; e; e = e->parent)
            if (e == &box) {
                inside.push_back(target);
                break;
            }
    for (Element* target : inside) unwant(target);
    trimKept();
}

void PhotoSlot::trimKept() {
    std::size_t bytes = 0;
    std::vector<std::pair<std::uint64_t, std::string>> unshown;
    for (auto& [key, kept] : kept_) {
        bool shown = false;
        for (auto& [target, wanted] : wanted_) shown = shown || wanted.key == key;
        if (shown) continue;
        unshown.emplace_back(kept.shown, key);
        if (kept.picture) bytes += kept.picture->pixels.size() * sizeof(platform::Rgba);
    }
    // The pairs sort by their show stamp, so the oldest go first. With 5 MiB unshown and an oldest
    // picture of 1 MiB, that one goes and the loop stops at 4 MiB, which is within kKeptBytes.
    std::sort(unshown.begin(), unshown.end());
    for (auto& [when, key] : unshown) {
        if (bytes <= kKeptBytes) break;
        auto it = kept_.find(key);
        if (it->second.picture) bytes -= it->second.picture->pixels.size() * sizeof(platform::Rgba);
        kept_.erase(it);
    }
}

// The name is returned without waiting for the file: saving() tells whether a write is still under
// way, and takeFailures() later names those that failed.
std::optional<std::string> PhotoSlot::savePicked() {
    if (!AddPhoto || !picked_ || !photos_) return std::nullopt;
    const std::string name = photos_->newName(services_->clock->now());
    photos_->save(picked_, name);
    return name;
}

std::vector<std::string> PhotoSlot::takeFailures(platform::FileError& cause) {
    cause = platform::FileError::None;
    std::vector<std::string> names;
    if (!photos_) return names;
    for (const EntryPhotos::Failure& f : photos_->takeFailures()) {
        if (names.empty()) cause = f.cause;
        names.push_back(f.name);
    }
    return names;
}

void PhotoSlot::remove(const std::optional<std::string>& name) {
    if (photos_ && name && !name->empty()) photos_->remove(*name);
}

}  // namespace quorane
