#pragma once
// Showing only the parts of the window that changed, through OpenGL on a CPU rasteriser.
//
// Where no GPU does the work (Mesa's llvmpipe or softpipe under X11), swapping the buffers after a frame
// that changed a few stars costs a full-window copy of the canvas into the back buffer and the whole window
// sent to the display again: most of such a frame's time. With GLX_MESA_copy_sub_buffer the back buffer is
// never swapped: it keeps the last picture, the changed areas of the canvas are copied into it, and only
// those rectangles go to the window. On a GPU, or where the extension is missing, create() gives nothing and
// the window swaps as usual (with the display's vertical sync).
#include <memory>
#include <vector>

#include <SDL_rect.h>

struct SDL_Window;
struct SDL_Renderer;

namespace quorane::backend {

class SubBufferPresenter {
public:
    // Nothing unless `renderer` is SDL's OpenGL renderer on an X11 window with a CPU rasteriser that has
    // the extension.
    static std::unique_ptr<SubBufferPresenter> create(SDL_Window* window, SDL_Renderer* renderer);
    virtual ~SubBufferPresenter() = default;

    // Sends these rectangles of the back buffer (output pixels, top-left origin) to the window, after what
    // the renderer has queued is drawn.
    virtual void show(const std::vector<SDL_Rect>& areas) = 0;
    // What the renderer's GL driver calls itself (for the log).
    virtual const char* driverName() const = 0;
};

}  // namespace quorane::backend
