#pragma once
// The device sound library in "/Sons/Explorer/", shared by the prayer and the meditation screens: the
// folder, the names files are listed and stored under, and the import of a picked file.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "platform/frame.h"

namespace quorane {

class Screen;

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

// The copy step of an import, a timed sequence of `screen`: asks for the storage permission, copies
// `copyFrom` to `copyTo` in chunks off the frame loop (a copy that takes a while shows its progress in the
// toast), and calls `after` once the copy is over, whether it worked or not. Only a plain file name
// directly in the folder is written; a source that is not a regular file, or a copy that fails, is told
// with the toast "Cancelado" / "Falha ao importar arquivo" and leaves a file of that name as it was.
Sequence Import(Screen& screen, std::string copyFrom, std::string copyTo, std::function<void()> after);

}  // namespace device_sounds
}  // namespace quorane
