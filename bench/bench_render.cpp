// The cost of drawing one frame with the desktop renderer: the Home screen of the app as it opens after the
// splash, and the renderer's test scene.
//   BM_DrawFrame_...        offscreen, the software renderer that screenshots use; a still screen, every
//                           texture already made
//   BM_DrawFirstFrame_...   the same, with every text, icon and shape made anew
//   BM_DrawFrameGpu_Home    the window's way: an accelerated SDL renderer (OpenGL; Mesa's llvmpipe when there
//                           is no GPU) drawing on the canvas texture, on a window of SDL's offscreen driver
//   BM_IdleCheck_Home       what finding the changed areas of a still screen costs (the marks: none)
//   BM_PaintList_...        turning the laid-out tree into the paint list a drawing rasterises
//   BM_..._Diary10k         the diary showing 10,000 notes, nothing moving: one frame of the player (layout
//                           and the screen's steps), and the areas that changed (none)
//   BM_OpenChapter_Psalm119 the reader turning to its longest chapter (176 verses) from the one before: the
//                           frame that builds the verses, lays them out with the fonts' measures and draws
//                           the screen, the slowest frame of an opening
//   BM_ScrollFrame_Psalm119 one frame of a scroll through it: the offset moved, laid out, the changed areas
//                           drawn
//   BM_OpenList_Marks1000   the list of marks opening with 1000 marks: the frame that loads it and the one
//                           after, its first boxes laid out and drawn
//   BM_AddingFrame_Marks1000 one frame while the list makes the other boxes, a few each frame
//
// Idle CPU of the windowed app showing the still Home screen (the window loop sleeps while nothing changes),
// under Xvfb; the CPU ticks (1/100 s) the process used in 60 s, after the splash has handed over to Home:
//   xvfb-run -a build/quorane --data "$(mktemp -d)" & sleep 10
//   pid=$(pgrep -n -x quorane); a=$(awk '{print $14+$15}' /proc/$pid/stat); sleep 60
//   b=$(awk '{print $14+$15}' /proc/$pid/stat); echo "$(( (b - a) * 100 / 6000 )).$(( (b - a) * 1000 / 6000 % 10 ))% of
//   a core"
// (`ps -o %cpu` gives the average since the start, splash animation included.)
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <memory>
#include <vector>

#include "app/app.h"
#include "backends/common/paths.h"
#include "backends/desktop/renderer.h"
#include "core/records/record_file.h"
#include "backends/sim/sim_app.h"
#include "runtime/paint_list.h"
#include "runtime/player.h"
#include "runtime/row_list.h"

namespace {

namespace fs = std::filesystem;
using namespace quorane;
using namespace quorane::backend;

namespace {
// The resident memory of this process now (MiB).
double residentMiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
    return 0;
}
}  // namespace

std::string testScenes() {
    return (fs::path(__FILE__).parent_path().parent_path() / "tests/data/scenes").string();
}

struct Setup {
    std::string dataDir;
    std::unique_ptr<SimDevice> device;
    std::unique_ptr<OffscreenCanvas> canvas;
    BehaviourRegistry registry;
    std::string error;

    explicit Setup(bool app) {
        dataDir = (fs::temp_directory_path() / ("quorane-bench-render-" + std::to_string(::getpid()))).string();
        fs::create_directories(dataDir);
        auto made = OffscreenCanvas::create();
        if (!made) {
            error = made.error();
            return;
        }
        canvas = std::move(*made);
        SimOptions o;
        o.dataDir = dataDir;
        o.resourceDirs = builtinResourceDirs();
        if (app) {
            registerAppBehaviours(registry);
            o.sceneDirs = {scenesDir()};
        } else {
            o.sceneDirs = {testScenes()};
        }
        device = std::make_unique<SimDevice>(o);
        auto started = device->start(registry, app ? kFirstScene : "RenderTest");
        if (!started) {
            error = started.error();
            return;
        }
        if (app) {
            // The splash hands over to Home after a few seconds.
            for (int i = 0; i < 60 * 6 && device->player()->sceneName() != "Home"; ++i) device->frame(1.f / 60);
            for (int i = 0; i < 60; ++i) device->frame(1.f / 60);
            if (device->player()->sceneName() != "Home") error = "Home did not open";
        }
        canvas->renderer().setResources(device->resources.get());
    }
    ~Setup() {
        device.reset();
        std::error_code ec;
        fs::remove_all(dataDir, ec);
    }
    Element& root() { return *device->player()->sceneRoot(); }
};

void drawFrame(benchmark::State& state, bool app) {
    Setup s(app);
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    s.canvas->draw(s.root());
    for (auto _ : state) s.canvas->draw(s.root());
}

void drawFirstFrame(benchmark::State& state, bool app) {
    Setup s(app);
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    for (auto _ : state) {
        s.canvas->renderer().dropTextures();
        s.canvas->draw(s.root());
    }
}

void idleCheck(benchmark::State& state, bool app) {
    Setup s(app);
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    s.canvas->draw(s.root());
    for (auto _ : state) benchmark::DoNotOptimize(s.canvas->renderer().changedAreas(s.root()));
}

void paintList(benchmark::State& state, Element& root) {
    PaintList list;
    for (auto _ : state) {
        buildPaintList(root, {}, {}, list);
        benchmark::DoNotOptimize(list.commands.data());
    }
    state.counters["commands"] = double(list.commands.size());
}

void BM_DrawFrameGpu_Home(benchmark::State& state) {
    Setup s(true);
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 450, 800, SDL_WINDOW_HIDDEN);
    SDL_Renderer* sdl =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE) : nullptr;
    SDL_Texture* canvas = sdl ? SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                                  int(kCanvasWidth), int(kCanvasHeight))
                              : nullptr;
    if (canvas) {
        SDL_RendererInfo info;
        SDL_GetRendererInfo(sdl, &info);
        state.SetLabel(info.name);
        Renderer renderer(sdl, s.canvas->fonts());
        renderer.setResources(s.device->resources.get());
        Uint32 pixel = 0;
        const SDL_Rect one{0, 0, 1, 1};
        auto frame = [&] {
            SDL_SetRenderTarget(sdl, canvas);
            renderer.draw(s.root());
            SDL_RenderReadPixels(sdl, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);  // waits for the drawing
            SDL_SetRenderTarget(sdl, nullptr);
        };
        frame();
        for (auto _ : state) frame();
    } else {
        state.SkipWithError(SDL_GetError());
    }
    if (canvas) SDL_DestroyTexture(canvas);
    if (sdl) SDL_DestroyRenderer(sdl);
    if (window) SDL_DestroyWindow(window);
}

void BM_DrawFrame_Home(benchmark::State& state) {
    drawFrame(state, true);
}
void BM_DrawFrame_RenderTest(benchmark::State& state) {
    drawFrame(state, false);
}
void BM_DrawFirstFrame_Home(benchmark::State& state) {
    drawFirstFrame(state, true);
}
void BM_DrawFirstFrame_RenderTest(benchmark::State& state) {
    drawFirstFrame(state, false);
}
void BM_IdleCheck_Home(benchmark::State& state) {
    idleCheck(state, true);
}
void BM_PaintList_Home(benchmark::State& state) {
    Setup s(true);
    if (!s.error.empty()) return state.SkipWithError(s.error.c_str());
    paintList(state, s.root());
}

// The diary with 10,000 notes of typical length (or as many as asked), listed and at rest.
struct DiarySetup : Setup {
    explicit DiarySetup(int count = 10000) : Setup(true) {
        if (!error.empty()) return;
        ListaNotas lista;
        lista.notas.emplace();
        const std::string body = "Senhor, obrigado por este dia. Hoje li o salmo e pensei na minha família.";
        for (int i = 0; i < count; ++i) {
            Note n;
            n.titulo = "Nota " + std::to_string(i + 1);
            n.texto = body;
            n.idColor = i % 6;
            n.data = DateTime::local(2024, 3, 10, 9, 30);
            lista.notas->push_back(std::move(n));
        }
        if (!RecordFile<ListaNotas>(device->services()).save(lista)) {
            error = "the diary was not written";
            return;
        }
        device->player()->loadScene("Diario");
        for (int i = 0; i < 60 * 3; ++i) device->frame(1.f / 60);
        const Element* list = root().find("parent");
        if (!list || !list->rows() || list->rows()->size() != std::size_t(count)) error = "the diary did not list its notes";
        canvas->draw(root());
        canvas->renderer().changedAreas(root());
    }
};

void BM_IdleFrame_Diary10k(benchmark::State& state) {
    DiarySetup s;
    if (!s.error.empty()) return state.SkipWithError(s.error.c_str());
    for (auto _ : state) s.device->frame(1.f / 60);
}
// The same with the caches cold, as in the window, where an idle frame comes every 100 ms after other work.
void BM_IdleFrameCold_Diary10k(benchmark::State& state) {
    DiarySetup s;
    if (!s.error.empty()) return state.SkipWithError(s.error.c_str());
    std::vector<char> other(64 << 20, 1);
    for (auto _ : state) {
        state.PauseTiming();
        for (std::size_t i = 0; i < other.size(); i += 64) other[i] = char(other[i] + 1);
        benchmark::ClobberMemory();
        state.ResumeTiming();
        s.device->frame(1.f / 60);
    }
}
void BM_PaintList_Diary10k(benchmark::State& state) {
    DiarySetup s;
    if (!s.error.empty()) return state.SkipWithError(s.error.c_str());
    paintList(state, s.root());
}
void BM_ChangedAreas_Diary10k(benchmark::State& state) {
    DiarySetup s;
    if (!s.error.empty()) return state.SkipWithError(s.error.c_str());
    for (auto _ : state) benchmark::DoNotOptimize(s.canvas->renderer().changedAreas(s.root()));
}

// The reader open on Psalm 118, the Bible read, the text measured as the window measures it.
struct ReaderSetup : Setup {
    Behaviour* reader = nullptr;
    ReaderSetup() : Setup(true) {
        if (!error.empty()) return;
        Player& player = *device->player();
        if (canvas->fonts().usable()) player.setTextMeasurer(canvas->fonts().measurer());
        player.loadScene("Biblia");
        for (int i = 0; i < 60; ++i) device->frame(1.f / 60);
        reader = player.controller();
        if (!reader || !turn(118)) error = "the reader did not open";
    }
    bool turn(int chapter) {
        if (!reader->callOperation("Abrir", {Arg::num(19), Arg::num(chapter), Arg::num(0)})) return false;
        device->frame(1.f / 60);
        canvas->drawChanged(root());
        const Element* verses = root().find("parentVersos");
        return verses && verses->childCount() > 0;
    }
};

void BM_OpenChapter_Psalm119(benchmark::State& state) {
    ReaderSetup s;
    if (!s.error.empty()) return state.SkipWithError(s.error.c_str());
    for (auto _ : state) {
        state.PauseTiming();
        s.turn(118);
        state.ResumeTiming();
        s.turn(119);
    }
    state.counters["verses"] = double(s.root().find("parentVersos")->childCount());
}

void BM_ScrollFrame_Psalm119(benchmark::State& state) {
    ReaderSetup s;
    if (!s.error.empty()) return state.SkipWithError(s.error.c_str());
    s.turn(119);
    Element* scroller = s.root().find("rolagemLeitura");
    float y = 0, step = 24;  // a finger's pace at 60 frames a second: 1440 pixels a second
    for (auto _ : state) {
        y += step;
        if (y > 40000 || y < 0) step = -step;
        scroller->setScrollY(y);
        s.device->frame(1.f / 60);
        s.canvas->drawChanged(s.root());
    }
}

// The list of marks with 1000 bookmarks and highlights, the text measured as the window measures it.
struct MarksSetup : Setup {
    MarksSetup() : Setup(true) {
        if (!error.empty()) return;
        Player& player = *device->player();
        if (canvas->fonts().usable()) player.setTextMeasurer(canvas->fonts().measurer());
        ListaMarcadores lista;
        lista.marcadores.emplace();
        for (int i = 0; i < 1000; ++i) {
            Marcador m;
            m.idBiblia = "Reina Valera 1909|es";
            m.nomeBiblia = "Reina Valera 1909";
            m.livro = 19;
            m.capitulo = 1 + i % 150;
            m.versiculo = 1 + i % 5;
            m.ate = m.versiculo + i % 3;
            m.tipo = i % 2;
            m.cor = m.tipo ? 1 + i % 5 : 0;
            m.data = DateTime::local(2024, 3, 10, 9, i % 60);
            lista.marcadores->push_back(std::move(m));
        }
        if (!RecordFile<ListaMarcadores>(device->services()).save(lista)) error = "the marks were not written";
    }
    // Opens the list: the frame that loads it and the drawing of what changed.
    void open() {
        device->player()->loadScene("Marcadores");
        device->frame(1.f / 60);
        canvas->drawChanged(root());
    }
    // The boxes made so far, of the marks the Bible has and of those it lacks.
    std::size_t boxes() {
        std::size_t n = 0;
        for (const char* name : {"parentMarcas", "parentFora"})
            if (const Element* list = root().find(name)) n += list->childCount();
        return n;
    }
};

// The frame that opens the list and the frame after it (its first boxes made, laid out and drawn).
void BM_OpenList_Marks1000(benchmark::State& state) {
    MarksSetup s;
    if (!s.error.empty()) return state.SkipWithError(s.error.c_str());
    for (auto _ : state) {
        s.open();
        s.device->frame(1.f / 60);
        s.canvas->drawChanged(s.root());
        state.PauseTiming();
        s.device->player()->loadScene("Home");
        s.device->frame(1.f / 60);
        state.ResumeTiming();
    }
}

// One frame while the other boxes are made, a few each frame, after the list has opened.
void BM_AddingFrame_Marks1000(benchmark::State& state) {
    MarksSetup s;
    if (!s.error.empty()) return state.SkipWithError(s.error.c_str());
    s.open();
    for (auto _ : state) {
        if (s.boxes() >= 1000) {
            state.PauseTiming();
            s.open();
            state.ResumeTiming();
        }
        s.device->frame(1.f / 60);
        s.canvas->drawChanged(s.root());
    }
    state.counters["boxes"] = double(s.boxes());
}

// The Bible search as it is typed: one keystroke that changes the results (the 200 verses shown of "amor",
// then of "Dios", and so on), measured as the frame that searches, makes and lays out the entries (with the
// desktop's text measures), and then as that frame with its drawing of what changed.
struct SearchSetup : Setup {
    Element* field = nullptr;
    SearchSetup() : Setup(true) {
        if (!error.empty()) return;
        device->player()->setTextMeasurer(canvas->fonts().measurer(canvas->renderer().scale()));
        device->player()->loadScene("BuscaBiblia");
        for (int i = 0; i < 60 * 30 && !(device->tasks->idle() && i > 10); ++i) device->frame(1.f / 60);
        field = root().find("Busca");
        if (!field) error = "the search screen did not open";
        canvas->draw(root());
    }
    void type(int i) {
        static const char* const kQueries[] = {"amor", "Dios"};
        device->player()->changeInput(*field, kQueries[i % 2]);
        device->frame(1.f / 60);
    }
};

void BM_SearchKeystroke(benchmark::State& state) {
    SearchSetup s;
    if (!s.error.empty()) return state.SkipWithError(s.error.c_str());
    int i = 0;
    for (auto _ : state) s.type(i++);
    const Element* list = s.root().find("parentResultados");
    state.counters["entries"] = list ? double(list->childCount()) : 0;
}
void BM_SearchKeystrokeDrawn(benchmark::State& state) {
    SearchSetup s;
    if (!s.error.empty()) return state.SkipWithError(s.error.c_str());
    int i = 0;
    for (auto _ : state) {
        s.type(i++);
        s.canvas->drawChanged(s.root());
    }
}

// The diary's search at 100,000 notes as a word is typed into it, a letter a keystroke ("f", "fa", ...,
// "família", then the field emptied): the frame of each keystroke (the search over every note's title and
// text, and the list laid out again), then with its drawing of what changed. Reports the notes shown after
// the last keystroke and the resident memory at the end.
void diarySearch(benchmark::State& state, bool drawn) {
    DiarySetup s(100000);
    if (!s.error.empty()) return state.SkipWithError(s.error.c_str());
    Element* field = s.root().find("Search");
    if (!field) return state.SkipWithError("the diary has no search field");
    static const char* const kTyped[] = {"f", "fa", "fam", "famí", "famíl", "famíli", "família", ""};
    std::size_t k = 0;
    for (auto _ : state) {
        s.device->player()->changeInput(*field, kTyped[k++ % std::size(kTyped)]);
        s.device->frame(1.f / 60);
        if (drawn) s.canvas->drawChanged(s.root());
    }
    const Element* list = s.root().find("parent");
    state.counters["shown"] = list && list->rows() ? double(list->rows()->shownCount()) : 0;
    state.counters["rss_MiB"] = residentMiB();
}
void BM_SearchKeystroke_Diary100k(benchmark::State& state) { diarySearch(state, false); }
void BM_SearchKeystrokeDrawn_Diary100k(benchmark::State& state) { diarySearch(state, true); }

BENCHMARK(BM_DrawFrame_Home)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchKeystrokeDrawn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawFrameGpu_Home)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintList_Home)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawFrame_RenderTest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawFirstFrame_Home)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawFirstFrame_RenderTest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleCheck_Home)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IdleFrame_Diary10k)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IdleFrameCold_Diary10k)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenChapter_Psalm119)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollFrame_Psalm119)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintList_Diary10k)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChangedAreas_Diary10k)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchKeystroke_Diary100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchKeystrokeDrawn_Diary100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenList_Marks1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddingFrame_Marks1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
