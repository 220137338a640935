#pragma once
// The device sound library in "/Sons/Explorer/", shared by the prayer and the meditation screens: the
// folder, the names files are listed and stored under, and the import of a picked file.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/frame.h"

namespace quorane {

class Screen;
struct Element;

namespace device_sounds {

// The folder, with its trailing slash.
std::string folder(const Screen& screen);

// The file name a picked file is stored under, or nothing when the picked path gives no plain file name
// (empty, "." or "..", or one that holds a "/" or a NUL).
std::optional<std::string> importName(const std::string& pickedPath);

// The name a file is listed under: its name with every ".mp3" removed, cut to `length` characters.
std::string displayName(const std::string& fileName, std::size_t length);

// The first `count` characters (code points) of UTF-8 text.
std::string firstCharacters(const std::string& text, std::size_t count);

// The layout of a screen's device list: the container, the row template, and which children of a row hold
// the listed name and the origin text ("Dispositivo").
struct DeviceList {
    Element* parent = nullptr;
    Element* templ = nullptr;
    std::size_t nameChild = 1;
    std::size_t originChild = 2;
    std::size_t nameLength = 15;
};

// Rebuilds the list from the folder, rows named 0, 1, 2 ... in the folder's order, and fills `paths` with
// the files' full paths. Without the folder nothing changes.
void rebuildList(Screen& screen, const DeviceList& list, std::vector<std::string>& paths);

// Deletes the file of row `j`, drops it from `paths` and tells so with the toast "Removido" / "Arquivo
// deletado". False when there is no such row.
bool deleteEntry(Screen& screen, std::vector<std::string>& paths, int j);

// The import's first half: opens the file picker for an MP3 file; a cancelled pick, or a path that gives no
// plain file name, is told with the toast "Cancelado" / "Falha ao importar arquivo"; otherwise the toast
// "Concluído" / "Arquivo selecionado", the folder is made when missing and `copy(picked, destination)`
// runs. `alive` tells a late answer that the screen is gone.
void pickAndCopy(Screen& screen, std::weak_ptr<int> alive,
                 std::function<void(const std::string& from, const std::string& to)> copy);

// The copy step of an import, a timed sequence of `screen`: asks for the storage permission, copies
// `copyFrom` to `copyTo` in chunks off the frame loop (a copy that takes a while shows its progress in the
// toast), and calls `after` once the copy is over, whether it worked or not. Only a plain file name
// directly in the folder is written; a source that is not a regular file, or a copy that fails, is told
// with the toast "Cancelado" / "Falha ao importar arquivo" and leaves a file of that name as it was.
Sequence Import(Screen& screen, std::string copyFrom, std::string copyTo, std::function<void()> after);

}  // namespace device_sounds
}  // namespace quorane
