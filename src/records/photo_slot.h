#pragma once
// The photos of a list screen's entries: the detail tab's picture, where a photo picked through the bridge
// shows cut to its centred square, and the pictures of the boxes and panels, shown through the photo loader
// at the size they are drawn. A picture that is asked for something newer before the old answer comes
// (another pick, another entry opened, the boxes rebuilt, the screen gone) never shows the old one.
//
// A box's picture is asked for when the box is filled (it came near the view) and released when the box
// stops showing its entry; the loader drops a picture still waiting that nobody wants. The pictures no box
// shows are kept within a small budget (the most recently shown), so that a box scrolled back shows its
// photo at once.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/result.h"

#include "platform/pictures.h"
#include "runtime/ui.h"

namespace quorane {

struct Element;
class Reflect;
class StateView;
class Scenes;
class Plugin;
class BoxList;
class EntryPhotos;
namespace platform {
struct Services;
}

class PhotoSlot {
public:
    // The sides, in pixels, at which photos are decoded: the detail tab's, and the boxes' (drawn smaller).
    static constexpr int kDetailPhotoSide = 720;
    static constexpr int kBoxPhotoSide = 160;

    // The detail tab's photo and the picture shown when an entry has none.
    Element* Foto = nullptr;
    Element* DefaultPhoto = nullptr;
    bool AddPhoto = false;  // a photo was picked since the detail tab was opened
    std::string path;       // the photo folder: the app data folder and the screen's folder
    // Hears of a picked file that is no picture the app can open, with the reason.
    std::function<void(const std::string& reason)> pickFailed;

    // `boxes`: the screen's boxes, whose pictures belong to the rebuild that made them.
    explicit PhotoSlot(const BoxList& boxes);
    ~PhotoSlot();

    // The fields; the screen lists "GetPhoto" (pick()) as its operation. The state: "AddPhoto" and "path".
    void describe(Reflect& r);
    void showState(StateView& s);
    // The photo folder under the app data folder ("/Fotos/Livro/") and the bridge.
    void open(platform::Services& services, Scenes& scenes, const std::string& folder);
    // Photos on their way for the screen are no longer wanted.
    void close(platform::Services& services);

    // Picks one through the bridge; shown in `Foto` once it is decoded and cut.
    void pick();
    // A photo picked for the detail tab and still being decoded is no longer wanted (another entry opened),
    // and none is picked for it yet.
    void startOver();
    // Shows the photo of a name in `target` at `side` pixels, or the default picture.
    void show(Element* target, const std::optional<std::string>& name, int side);
    // A box stopped showing its entry: the pictures in it are no longer wanted.
    void released(Element& box);
    // The small copies of the boxes' photos (by photo name) made in the background, so that the boxes
    // show them at once wherever the list is scrolled to; the boxes' own pictures come first.
    void prepareBoxes(const std::vector<std::string>& names);
    // The bytes of the box pictures kept that no box shows, at most.
    static constexpr std::size_t kKeptBytes = 4u << 20;
    void showDefault(Element* target);
    // Saves the photo picked since the detail tab was opened under a new name and returns the name; nullopt
    // when none was picked.
    std::optional<std::string> savePicked();
    // Deletes the photo file of a name, when there is one.
    void remove(const std::optional<std::string>& name);
    // Whether a photo saved is still on its way to its file.
    bool saving() const;
    // The names of the photos saved that could not be written since the last call, with the cause of the
    // first (FileError::None when every one was written).
    std::vector<std::string> takeFailures(platform::FileError& cause);

private:
    unsigned replace(Element* target);
    // A box's picture: kept, or asked for once however many boxes want it.
    void showInBox(Element* target, const std::string& file, int side);
    void unwant(Element* target);
    // The pictures no box shows beyond the budget go, the least recently shown first.
    void trimKept();
    // The placeholder's round frame behind a picture: its colour while the default picture shows, none
    // behind a photo, so that no ring shows around one.
    void framed(Element* target, bool photo);

    const BoxList& boxes_;
    platform::Services* services_ = nullptr;
    Scenes* scenes_ = nullptr;
    std::unique_ptr<EntryPhotos> photos_;
    Plugin* plugin_ = nullptr;
    platform::PictureHandle picked_;
    unsigned picks_ = 0;                     // photos picked; only the last one picked is shown
    std::map<Element*, unsigned> requests_;   // the last photo asked for each picture outside the boxes
    std::map<Element*, Color> frameColours_;  // each frame's set-up colour, kept the first time it is hidden
    // The box pictures: by the photo file and side ("FILE#160"), those kept and when each was last shown;
    // what each box picture wants; what was asked of the loader and not answered yet.
    struct Kept {
        platform::PictureHandle picture;
        std::uint64_t shown = 0;
    };
    struct Wanted {
        std::string key, file;
        int side = 0;
    };
    std::map<std::string, Kept> kept_;
    std::map<Element*, Wanted> wanted_;
    std::map<std::string, int> asked_;
    std::uint64_t shows_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // answers that arrive after the screen is gone
};

}  // namespace quorane
