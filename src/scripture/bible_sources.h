#pragma once
// Where a Bible to import comes from: a file (Zefania XML, OSIS, USFX or one USFM book), a zip holding any
// of these (or the USFM books of one Bible), or a folder of USFM books.
#include <string>

#include "platform/archives.h"
#include "platform/files.h"
#include "platform/result.h"
#include "scripture/bible_import.h"

namespace quorane::bible {

// What a zip may hold before it is refused: a Bible's books are a few dozen files and a few megabytes.
inline constexpr int kMaxArchiveEntries = 1000;
inline constexpr std::size_t kMaxArchiveBytes = 256u * 1024u * 1024u;  // all entries, unpacked

// Reads the Bible at `path`, whatever of the above it is. The error says what the path holds and why it
// cannot be read. A stop asked through `progress` (when given) ends the reading with the error "cancelled".
Result<ImportedBible> readPath(const platform::Files& files, platform::Archives& archives, const platform::XmlParser& xml,
                               const std::string& path, platform::TaskProgress* progress = nullptr);

// The same for a zip in memory (`name` is used in messages).
Result<ImportedBible> readZip(platform::Archives& archives, const platform::XmlParser& xml, const std::string& bytes,
                              const std::string& name, platform::TaskProgress* progress = nullptr);

}  // namespace quorane::bible
