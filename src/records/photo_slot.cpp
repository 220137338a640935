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

PhotoSlot::PhotoSlot(const BoxList& boxes) : boxes_(boxes) {}

PhotoSlot::~PhotoSlot() = default;

void PhotoSlot::describe(Reflect& r) {
    r.field("Foto", Foto);
    r.field("DefaultPhoto", DefaultPhoto);
}

void PhotoSlot::showState(StateView& s) {
    s.value("AddPhoto", AddPhoto);
    s.value("path", path);
}

void PhotoSlot::open(platform::Services& services, Scenes& scenes, const std::string& folder) {
    services_ = &services;
    scenes_ = &scenes;
    path = services.files->dataPath() + folder;
    photos_ = std::make_unique<EntryPhotos>(services, path);
    plugin_ = scenes.findObjectOfType<Plugin>();
}

void PhotoSlot::close(platform::Services& services) {
    if (services.photos) services.photos->cancelAll();
    wanted_.clear();
    asked_.clear();
    kept_.clear();
}

bool PhotoSlot::saving() const { return photos_ && photos_->saving(); }

void PhotoSlot::startOver() {
    ++picks_;
    AddPhoto = false;
}

void PhotoSlot::pick() {
    if (!services_ || !scenes_) return;
    if (!plugin_) plugin_ = scenes_->findObjectOfType<Plugin>();
    if (!plugin_) {
        services_->log->line("Erro: no bridge to pick a photo");
        return;
    }
    std::weak_ptr<int> alive = alive_;
    // The picture is decoded and its square cut away from the frame loop (many megapixels each); by the time
    // it is ready a later pick, or another entry opened, may have taken its place.
    const unsigned pick = ++picks_;
    auto picked = plugin_->TakeImage("Escolher imagem", [this, alive, pick](platform::PictureHandle texture,
                                                                          const std::string&) {
        if (alive.expired() || !texture || pick != picks_) return;
        // The full square is what is saved; the detail tab shows it at the size it is drawn, so that the first
        // drawing has no picture of many megapixels to convert either.
        auto square = std::make_shared<platform::Picture>();
        auto shown = std::make_shared<platform::Picture>();
        services_->tasks->run(
            [texture, square, shown] {
                *square = EntryPhotos::centredSquare(*texture);
                if (square->width > kDetailPhotoSide) *shown = EntryPhotos::scaledToFit(*square, kDetailPhotoSide);
            },
            [this, alive, pick, square, shown] {
                if (alive.expired() || pick != picks_) return;
                picked_ = square;
                if (Foto) {
                    replace(Foto);
                    Foto->setPicture(shown->width > 0 ? platform::PictureHandle(shown) : picked_);
                    Foto->setSprite({});
                    framed(Foto, true);
                }
                AddPhoto = true;
            });
    }, [this, alive, pick](const std::string& reason) {
        if (alive.expired() || pick != picks_ || !pickFailed) return;
        pickFailed(reason);
    });
    if (!picked) services_->log->line("Erro: " + picked.error());
}

// Whatever a picture outside the boxes shows now, a photo still on its way for it is no longer wanted.
unsigned PhotoSlot::replace(Element* target) { return boxes_.holds(target) ? 0 : ++requests_[target]; }

void PhotoSlot::framed(Element* target, bool photo) {
    Element* frame = target ? target->parent : nullptr;
    if (!frame) return;
    auto kept = frameColours_.find(frame);
    if (photo) {
        if (kept == frameColours_.end()) kept = frameColours_.emplace(frame, frame->color()).first;
        Color clear = kept->second;
        clear.a = 0;
        frame->setColor(clear);
    } else if (kept != frameColours_.end()) {
        frame->setColor(kept->second);
    }
}

void PhotoSlot::showDefault(Element* target) {
    if (!target) return;
    replace(target);
    framed(target, false);
    target->setPicture(DefaultPhoto ? DefaultPhoto->picture() : nullptr);
    target->setSprite(DefaultPhoto ? DefaultPhoto->sprite() : std::string());
}

void PhotoSlot::show(Element* target, const std::optional<std::string>& name, int side) {
    if (!target) return;
    const bool box = boxes_.holds(target);
    if (box) unwant(target);
    showDefault(target);
    if (!photos_ || !name || name->empty()) return;
    const std::string file = photos_->fileOf(*name);
    if (!services_->files->exists(file) || !services_->photos) return;
    if (box) {
        showInBox(target, file, side);
        return;
    }
    // The element may be showing another entry by the time the picture is ready.
    const unsigned request = replace(target);
    std::weak_ptr<int> alive = alive_;
    services_->photos->load(file, side, [this, alive, target, request](Result<platform::PictureHandle> picture) {
        if (alive.expired()) return;
        auto it = requests_.find(target);
        if (it == requests_.end() || it->second != request) return;
        if (!picture) {
            services_->log->line("Foto: " + picture.error());
            return;  // the default picture stays
        }
        target->setPicture(*picture);
        target->setSprite({});
        framed(target, true);
    });
}

}  // namespace quorane
