/*
 * Puts changed rectangles on an X11 window by copying them from the OpenGL back buffer instead of
 * swapping buffers. create() narrows down step by step: SDL's renderer must be OpenGL, the window
 * on X11 with a current context, the entry points found, the rasteriser one that runs on the CPU
 * and the extension listed. If a test fails it returns null, as it does in a build without SDL's
 * X11 driver.
 */
#include "backends/desktop/sub_buffer.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstring>
#include <string>

namespace quorane::backend {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// The GL and GLX entry points are looked up through SDL, from the GL library its renderer loaded: nothing
// here links against GL, so the software renderer's process never loads it.
using GetString = const unsigned char* (*)(unsigned);
using QueryExtensions = const char* (*)(Display*, int);
using CopySubBuffer = void (*)(Display*, XID, int, int, int, int);
constexpr unsigned kGlRenderer = 0x1F01;

// Matches whole words of the space-separated list, since a plain substring search would accept
// longer names: "GLX_a" in "GLX_a_b GLX_a" matches only at the second word.
bool hasExtension(const char* list, const std::string& name) {
    for (const char* p = list; (p = std::strstr(p, name.c_str())); p += name.size()) {
        const char after = p[name.size()];
        if ((p == list || p[-1] == ' ') && (after == ' ' || after == 0)) return true;
    }
    return false;
}

bool cpuRasteriser(const std::string& name) {
    for (const char* kind : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (name.find(kind) != std::string::npos) return true;
    return false;
}

class GlxSubBuffer final : public SubBufferPresenter {
public:
    GlxSubBuffer(SDL_Window* window, SDL_Renderer* renderer, Display* display, XID drawable, CopySubBuffer copy,
                 std::string name)
        : window_(window), renderer_(renderer), display_(display), drawable_(drawable), copy_(copy),
          name_(std::move(name)) {}

    void show(const std::vector<SDL_Rect>& areas) override {
        // SDL batches draw calls; without the flush the copy could miss what was drawn last.
        SDL_RenderFlush(renderer_);
        int w = 0, h = 0;
        // With h = 600, a rectangle at y 10 of height 20 starts at GL row 600 - (10 + 20) = 570.
        SDL_GL_GetDrawableSize(window_, &w, &h);
        // GL counts rows from the bottom of the window.
        for (const SDL_Rect& r : areas) copy_(display_, drawable_, r.x, h - (r.y + r.h), r.w, r.h);
    }
    const char* driverName() const override { return name_.c_str(); }

private:
    SDL_Window* window_;
    SDL_Renderer* renderer_;
    Display* display_;
    XID drawable_;
    CopySubBuffer copy_;
    std::string name_;
};

}  // namespace

std::unique_ptr<SubBufferPresenter> SubBufferPresenter::create(SDL_Window* window, SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strcmp(info.name, "opengl") != 0)
        return nullptr;
    SDL_SysWMinfo wm;
    // SDL checks this version to know the struct's layout, so it must be set before the query.
    SDL_VERSION(&wm.version);
    if (!SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11 || !SDL_GL_GetCurrentContext())
        return nullptr;
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    auto extensions = reinterpret_cast<QueryExtensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
    auto copy = reinterpret_cast<CopySubBuffer>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
    if (!getString || !extensions || !copy) return nullptr;
    const unsigned char* name = getString(kGlRenderer);
    if (!name || !cpuRasteriser(reinterpret_cast<const char*>(name))) return nullptr;
    Display* display = wm.info.x11.display;
    const char* list = extensions(display, DefaultScreen(display));
    // A non-null address does not prove support, because GLX may return one for a function the
    // driver lacks; the list decides.
    if (!list || !hasExtension(list, "GLX_MESA_copy_sub_buffer")) return nullptr;
    return std::make_unique<GlxSubBuffer>(window, renderer, display, wm.info.x11.window, copy,
                                          reinterpret_cast<const char*>(name));
}

#else

std::unique_ptr<SubBufferPresenter> SubBufferPresenter::create(SDL_Window*, SDL_Renderer*) { return nullptr; }

#endif

}  // namespace quorane::backend
