// The names book and the goals on record files prepared beforehand: seals, stored order, legacy imports,
// and the photo life cycle (crop, name, save, show or fall back, delete).
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "../core/app_script.h"
#include "backends/common/stb_pictures.h"
#include "records/entry_photos.h"
#include "records/livro.h"

namespace quorane {
namespace {

using namespace quorane::testing;

constexpr const char* kOpenLivro = R"(now 2025-03-10T20:15:00
start
wait 3.6
call CarregaCena "Livro"
wait 1.7
)";

Nomes name(const std::string& nome, int prayers = 0, OptString photo = std::nullopt) {
    Nomes n;
    n.nome = nome;
    n.prayers = prayers;
    n.pathPhoto = std::move(photo);
    return n;
}

// 24: none; 25 and 49: seal 0; 50: seals 0 and 1; 100: all three; in the box and in the name tab.
TEST(Livro, SealsLightAtTwentyFiveFiftyAndAHundred) {
    DataFolder data;
    Lista saved;
    saved.nomes.emplace();
    const int counts[] = {24, 25, 49, 50, 100};
    const int lit[] = {0, 1, 1, 2, 3};
    for (int i = 0; i < 5; ++i) saved.nomes->push_back(name(std::string(1, char('a' + i)), counts[i]));
    data.write("/Livro.dat", saved);
    std::string script = kOpenLivro;
    const std::string lit0 = "[0.878431,0.662745,0.231373,1.0]", padrao = "[0.929412,0.901961,0.854902,1.0]";
    for (int i = 0; i < 5; ++i) {
        const std::string box = "parent/" + std::to_string(i);
        script += "expect get " + box + "/0/1/1 /text \"" + std::to_string(counts[i]) + "\"\n";
        for (int k = 0; k < 3; ++k)
            script += "expect get " + box + "/0/3/" + std::to_string(k) + " /active " + (k < lit[i] ? "true" : "false") +
                      "\n";
        script += "call AbrirNome @" + box + "\n";
        for (int k = 0; k < 3; ++k)
            script += "expect get Adesivos/" + std::to_string(k) + "/0 /color " +
                      (k < lit[i] ? "[1.0,1.0,1.0,1.0]" : "[0.72549,0.698039,0.65098,1.0]") + "\n";
        script += "expect get Adesivos/0 /color " + (lit[i] > 0 ? lit0 : padrao) + "\n";
        script += "call Voltar\n";
    }
    EXPECT_EQ(Livro::sealsLit(24), 0);
    AppRun r = runApp(script, data.path());
    EXPECT_EQ(r.status, 0) << r.last();
}

// Two entries with the same name keep their stored order across reloads: praying for the second never moves
// the first into its place. A count that reaches a seal lights it in the tab.
TEST(Livro, SameNamesKeepTheirStoredOrder) {
    DataFolder data;
    Lista saved;
    saved.nomes.emplace();
    saved.nomes->push_back(name("Bia"));
    saved.nomes->push_back(name("ana", 3));
    saved.nomes->back().pedido = "primeira";
    saved.nomes->push_back(name("Ana", 24));
    saved.nomes->back().pedido = "segunda";
    data.write("/Livro.dat", saved);
    AppRun r = runApp(std::string(kOpenLivro) + R"(expect get parent/0/0/1/1 /text "3"
expect get parent/1/0/1/1 /text "24"
call AbrirNome @parent/1
call Orar
expect get Adesivos/0/0 /color [1.0,1.0,1.0,1.0]
wait 1.1
expect field idNome /value 1
call Voltar
expect get parent/0/0/1/1 /text "3"
expect get parent/1/0/1/1 /text "25"
expect get parent/1/0/3/0 /active true
expect record /Livro.dat /nomes/0/pedido "primeira"
expect record /Livro.dat /nomes/1/pedido "segunda"
expect record /Livro.dat /nomes/1/prayers 25
expect record /Livro.dat /nomes/2/nome "Bia"
)",
                      data.path());
    EXPECT_EQ(r.status, 0) << r.last();
}

// The earlier version's names join those already saved, sorted; every key of the group goes.
TEST(Livro, LegacyNamesJoinTheSavedOnes) {
    DataFolder data;
    Lista saved;
    saved.nomes.emplace();
    saved.nomes->push_back(name("Marta", 5));
    data.write("/Livro.dat", saved);
    AppRun r = runApp(R"(setting int qtdBook 2
setting string NomeBook0 "Pedro"
setting string AreaBook0 "Família"
setting string AreaBook1 "sem nome"
setting string NomeBook2 "Ana"
)" + std::string(kOpenLivro) +
                          R"(expect get toastAnim/0 /text "Backup"
expect get toastAnim/1 /text "Nomes resgatados"
expect settings "" {}
expect record /Livro.dat /nomes/1/nome "Pedro"
expect record /Livro.dat /nomes/1/pedido null
expect record /Livro.dat /nomes/1/prayers 0
expect record /Livro.dat /nomes/2/nome "Ana"
expect get parent/0/0/0 /text "Ana"
expect get parent/1/0/0 /text "Marta"
expect get parent/2/0/0 /text "Pedro"
expect get btnRandom /active true
)",
                      data.path());
    EXPECT_EQ(r.status, 0) << r.last();
}

TEST(Metas, LegacyGoalsWithTheirMarks) {
    DataFolder data;
    AppRun r = runApp(R"(setting int countNameMeta 2
setting string idMeta[0] "0"
setting string meta[0] "ler os salmos"
setting string DataMeta[0] "01/01/2021"
setting string PrazoMeta[0] "02/01/2021"
setting int Concluido0 1
setting string meta[1] "sem presença"
setting string idMeta[2] "2"
setting string meta[2] ""
now 2025-03-10T20:15:00
start
wait 3.6
call CarregaCena "Metas"
wait 0.6
expect get toastAnim/0 /text "Backup"
expect get toastAnim/1 /text "Metas resgatadas"
expect particles confetti /playing false
expect settings "" {}
expect record /Metas.dat /metas/0/title "Ler os salmos"
expect record /Metas.dat /metas/0/Concluida true
expect record /Metas.dat /metas/0/texto null
expect record /Metas.dat /metas/1/title "[...]"
expect record /Metas.dat /metas/1/Concluida false
expect record /Metas.dat /metas/2 null
wait 1.1
expect get parentMetas/0/0/1/0 /text "[...]"
expect get parentMetas/1/0/1/0 /text "Ler os salmos"
)",
                      data.path());
    EXPECT_EQ(r.status, 0) << r.last();
}

TEST(EntryPhotos, TheCentredSquareAtFullResolution) {
    struct Case {
        int w, h, side, x0, y0;
    } cases[] = {{4000, 3000, 3000, 500, 0}, {3000, 4000, 3000, 0, 500}, {7, 4, 4, 1, 0}, {5, 5, 5, 0, 0}};
    for (const Case& c : cases) {
        platform::Picture p = platform::Picture::blank(c.w, c.h);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) p.at(x, y) = {std::uint8_t(x % 251), std::uint8_t(y % 251), 0, 255};
        const platform::Picture square = EntryPhotos::centredSquare(p);
        ASSERT_EQ(square.width, c.side);
        ASSERT_EQ(square.height, c.side);
        for (auto [x, y] : {std::pair{0, 0}, std::pair{c.side - 1, c.side - 1}, std::pair{c.side / 2, 3}}) {
            EXPECT_EQ(square.at(x, y).r, (x + c.x0) % 251) << c.w << "x" << c.h;
            EXPECT_EQ(square.at(x, y).g, (y + c.y0) % 251) << c.w << "x" << c.h;
        }
    }
}

// A square of many megapixels is shown at the detail tab's size, each pixel the average of those it covers;
// a picture that fits stays as it is.
TEST(EntryPhotos, ShownScaledDownToTheDrawnSize) {
    struct Case {
        int w, h, side, ow, oh;
    } cases[] = {{3000, 3000, 720, 720, 720}, {1500, 750, 720, 720, 360}, {300, 300, 720, 300, 300}, {720, 720, 720, 720, 720}};
    for (const Case& c : cases) {
        // Columns of black and white: every output pixel covers both, so it is grey (but for a picture that fits).
        platform::Picture p = platform::Picture::blank(c.w, c.h);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) p.at(x, y) = x % 2 ? platform::Rgba{255, 255, 255, 255} : platform::Rgba{0, 0, 0, 255};
        const platform::Picture shown = EntryPhotos::scaledToFit(p, c.side);
        ASSERT_EQ(shown.width, c.ow) << c.w << "x" << c.h;
        ASSERT_EQ(shown.height, c.oh) << c.w << "x" << c.h;
        if (c.ow == c.w) {
            EXPECT_EQ(shown.pixels.size(), p.pixels.size());
            EXPECT_EQ(shown.at(1, 0).r, 255);
            continue;
        }
        for (auto [x, y] : {std::pair{0, 0}, std::pair{c.ow - 1, c.oh - 1}, std::pair{c.ow / 2, 3}}) {
            EXPECT_GT(shown.at(x, y).r, 60) << c.w << "x" << c.h << " at " << x << "," << y;
            EXPECT_LT(shown.at(x, y).r, 200) << c.w << "x" << c.h << " at " << x << "," << y;
            EXPECT_EQ(shown.at(x, y).a, 255);
        }
    }
}

TEST(EntryPhotos, NamesAreTwelveDigitsWithoutTheHour) {
    EXPECT_EQ(EntryPhotos::photoName(DateTime::local(2024, 3, 15, 10, 12, 7)), "150320241207");
}

// A landscape picture of three bands: the square keeps only the middle one.
void writeBands(const std::string& path, int w, int h) {
    platform::Picture p = platform::Picture::blank(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int band = x < (w - h) / 2 ? 0 : x < (w + h) / 2 ? 1 : 2;
            p.at(x, y) = band == 1 ? platform::Rgba{20, 160, 60, 255} : platform::Rgba{200, 30, 30, 255};
        }
    backend::StbPictures pictures;
    auto png = pictures.encodePng(p);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png->data()), std::streamsize(png->size()));
}

platform::Picture readPicture(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    platform::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    backend::StbPictures pictures;
    auto p = pictures.decode(bytes);
    return p ? *p : platform::Picture{};
}

// Picked, cut, saved as PNG under its 12-digit name a frame later, shown in the new box and when reopened at
// once; a second photo at the same minute and second of another hour gets the next free name instead of
// replacing it.
TEST(Livro, APhotoFromPickToDeletion) {
    DataFolder data;
    const std::string picked = data.path() + "/picked.png";
    writeBands(picked, 400, 300);
    AppRun r = runApp("now 2024-03-15T10:11:40\npick " + picked + R"(
start
wait 3.6
call CarregaCena "Livro"
wait 0.6
call Novo
type Nome "Ana"
call GetPhoto
expect android /calls/0/args/0 "Escolher imagem"
expect field AddPhoto /value true
expect get Foto /picture {"width":300,"height":300}
expect get Foto /sprite null
now 2024-03-15T10:12:07
call Salvar
expect record /Livro.dat /nomes/0/pathPhoto "150320241207"
files /Fotos/Livro
frames 1
files /Fotos/Livro
wait 1.1
expect get parent/0/0/2/0/0 /picture {"width":160,"height":160}
call AbrirNome @parent/0
expect field AddPhoto /value false
wait 0.1
expect get Foto /picture {"width":300,"height":300}
call Voltar
now 2024-03-15T11:12:07
pick )" + picked + R"(
call Novo
type Nome "Bia"
call GetPhoto
call Salvar
expect record /Livro.dat /nomes/1/pathPhoto "150320241208"
wait 1.1
call AbrirNome @parent/0
call Delete
call Confirmar
wait 1.1
files /Fotos/Livro
)",
                      data.path());
    ASSERT_EQ(r.status, 0) << r.last();
    ASSERT_GE(r.lines.size(), 3u);
    // Encoded at the end of the saving frame, written at the end of the next: well before the reload reads it.
    EXPECT_EQ(r.lines[0]["files"], nlohmann::json::array());
    EXPECT_EQ(r.lines[1]["files"], nlohmann::json::parse(R"(["150320241207.jpg"])"));
    EXPECT_EQ(r.lines[2]["files"], nlohmann::json::parse(R"(["150320241208.jpg"])"));
    EXPECT_FALSE(data.exists("/Fotos/Livro/150320241207.jpg"));
    // Its small copies went with it; the other photo's stay.
    std::vector<std::string> copies;
    for (auto& f : std::filesystem::directory_iterator(data.path() + "/Fotos/Livro/.miniaturas"))
        copies.push_back(f.path().filename().string().substr(0, 12));
    EXPECT_EQ(copies, std::vector<std::string>(copies.size(), "150320241208"));
    EXPECT_FALSE(copies.empty());
    const platform::Picture stored = readPicture(data.path() + "/Fotos/Livro/150320241208.jpg");
    ASSERT_EQ(stored.width, 300);
    ASSERT_EQ(stored.height, 300);
    for (auto [x, y] : {std::pair{0, 0}, std::pair{299, 299}}) {
        EXPECT_EQ(stored.at(x, y).g, 160) << x;
        EXPECT_EQ(stored.at(x, y).r, 20) << x;
    }
}

// A photo whose file cannot be written (the disk full as it is written, a frame after the entry) is said,
// and the entry keeps the photo it had before, here none: it never names a photo that is not there.
TEST(Livro, APhotoThatCannotBeWrittenIsSaidAndTheEntryKeepsItsPhotoBefore) {
    DataFolder data;
    const std::string picked = data.path() + "/picked.png";
    writeBands(picked, 400, 300);
    AppRun r = runApp("now 2024-03-15T10:11:40\npick " + picked + R"(
start
wait 3.6
call CarregaCena "Livro"
wait 0.6
call Novo
type Nome "Ana"
call GetPhoto
now 2024-03-15T10:12:07
call Salvar
expect record /Livro.dat /nomes/0/pathPhoto "150320241207"
disk full on
frames 2
disk full off
wait 1.1
expect get toastAnim/0 /text "Foto não salva"
expect get toastAnim/1 /text "Não foi possível salvar: o disco está cheio. Escolha a foto de novo."
expect record /Livro.dat /nomes/0/nome "Ana"
expect record /Livro.dat /nomes/0/pathPhoto null
files /Fotos/Livro
)",
                      data.path());
    ASSERT_EQ(r.status, 0) << r.last();
    EXPECT_EQ(r.lines.back()["files"], nlohmann::json::array());
}

// A folder where a list's record file belongs: the save says so, the entry stays in its open tab, the folder
// stays what it was.
TEST(RecordScreens, ASaveBlockedByAFolderSaysSoAndKeepsTheEntry) {
    struct Case {
        const char* scene;
        const char* file;
        const char* fill;  // what the new entry's tab is given
        const char* toast;  // the toast's element
        const char* kept;   // what the tab still shows afterwards
    };
    const Case cases[] = {
        {"Diario", "Notas.dat", "call NovaNota\ntype Titulo \"Salmo 23\"\ntype Texto \"O Senhor\"\n", "ToastAnim",
         "expect get TitleTxt /text \"Salmo 23\"\n"},
        {"Livro", "Livro.dat", "call Novo\ntype Nome \"Ana\"\n", "toastAnim", "expect field listNames /value/nomes/0/nome \"Ana\"\n"},
        {"Metas", "Metas.dat", "call Novo\ntype Meta \"Bondade\"\n", "toastAnim",
         "expect field listMetas /value/metas/0/title \"Bondade\"\n"},
    };
    for (const Case& c : cases) {
        DataFolder data;
        std::filesystem::create_directories(data.path() + "/" + c.file + "/inside");
        AppRun r = runApp(std::string("now 2025-03-10T20:15:00\nstart\nwait 3.6\ncall CarregaCena \"") + c.scene +
                              "\"\nwait 0.6\n" + c.fill + "call Salvar\nexpect get " + c.toast +
                              "/1 /text \"Não foi possível salvar: há uma pasta no lugar do arquivo\"\n"
                              "expect anim Abas /ints/Aba 1\n" + c.kept,
                          data.path());
        EXPECT_EQ(r.status, 0) << c.scene << ": " << r.last();
        EXPECT_TRUE(std::filesystem::is_directory(data.path() + "/" + c.file + "/inside")) << c.scene;
    }
}

// What is picked as a photo but is none, or one too large to read or decode (a link to a device, a pipe, a
// file of gigabytes, a picture of more pixels than the budget): the pick ends at once, nothing reads it
// whole, the toast says why, and the entry keeps the picture it had.
TEST(Livro, PicksThatCannotBeAPhotoAreTurnedAwayAtOnce) {
    DataFolder data;
    const std::string dir = data.path() + "/..";
    std::filesystem::create_symlink("/dev/zero", dir + "/zero.jpg");
    ASSERT_EQ(::mkfifo((dir + "/pipe.jpg").c_str(), 0600), 0);
    {
        std::ofstream big(dir + "/big.jpg", std::ios::binary);
        big << "\xFF\xD8\xFF";
    }
    std::filesystem::resize_file(dir + "/big.jpg", 3ull << 30);  // sparse: no disk taken
    // An 8000 x 8000 16-bit interlaced PNG: its header, and data enough to start decoding.
    const unsigned char header[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                    0, 0, 0x1F, 0x40, 0, 0, 0x1F, 0x40, 16, 6, 0, 0, 1, 0, 0, 0, 0};
    {
        std::ofstream png(dir + "/deep.png", std::ios::binary);
        png.write(reinterpret_cast<const char*>(header), sizeof header);
        png << std::string(500000, '\0');
    }
    const std::string notAPicture = "Este arquivo não é uma imagem que o app saiba abrir. Escolha outra.",
                      tooLarge = "Esta imagem é grande demais. Escolha outra.";
    const std::pair<const char*, std::string> cases[] = {
        {"zero.jpg", notAPicture}, {"pipe.jpg", notAPicture}, {"big.jpg", tooLarge}, {"deep.png", tooLarge}};
    for (const auto& [picked, says] : cases) {
        AppRun r = runApp(std::string(kOpenLivro) + "pick " + dir + "/" + picked + R"(
call Novo
type Nome "Ana"
call GetPhoto
wait 0.5
expect field AddPhoto /value false
expect get Foto /picture null
expect get toastAnim/0 /text "Foto não aberta"
expect get toastAnim/1 /text ")" + says + R"("
call Salvar
expect record /Livro.dat /nomes/0/pathPhoto null
)",
                          data.path());
        EXPECT_EQ(r.status, 0) << picked << ": " << r.last();
        std::filesystem::remove(data.path() + "/Livro.dat");
    }
}

// A photo name whose file is missing, or holds no picture, shows the default picture and keeps its name;
// deleting such an entry deletes only the entry.
TEST(Metas, PhotosThatCannotBeShown) {
    DataFolder data;
    ListaMetas saved;
    saved.metas.emplace();
    for (const char* photo : {"010120250000", "020120250000"}) {
        Goals g;
        g.title = std::string("Meta ") + photo;
        g.pathPhoto = std::string(photo);
        saved.metas->push_back(g);
    }
    data.write("/Metas.dat", saved);
    std::filesystem::create_directories(data.path() + "/Fotos/Metas");
    std::ofstream(data.path() + "/Fotos/Metas/020120250000.jpg") << "not a picture";
    AppRun r = runApp(R"(now 2025-03-10T20:15:00
start
wait 3.6
call CarregaCena "Metas"
wait 1.8
expect get parentMetas/0/0/0/0/0/0 /picture null
expect get parentMetas/0/0/0/0/0/0 /sprite "icon:flag"
expect get parentMetas/1/0/0/0/0/0 /picture null
expect get parentMetas/1/0/0/0/0/0 /sprite "icon:flag"
call AbrirMeta @parentMetas/1
wait 0.1
expect get Foto /picture null
expect get Foto /sprite "icon:flag"
call Voltar
expect record /Metas.dat /metas/1/pathPhoto "020120250000"
call AbrirMeta @parentMetas/0
call Delete
call Confirmar
expect record /Metas.dat /metas/0/title "Meta 020120250000"
expect record /Metas.dat /metas/1 null
)",
                      data.path());
    EXPECT_EQ(r.status, 0) << r.last();
    EXPECT_TRUE(data.exists("/Fotos/Metas/020120250000.jpg"));
}

}  // namespace
}  // namespace quorane
