#pragma once
// `quorane records`: inspect and write record files.
//   quorane records dump FILE          prints the record as JSON
//   quorane records encode FILE < JSON writes the record file that the JSON describes
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/files.h"

namespace quorane {

// `args` are the words after "records". Returns the exit status: 0, 1 for a file or JSON that cannot be
// used, 2 for a wrong command line.
int runRecordsCommand(const std::vector<std::string>& args, platform::Files& files, std::istream& in, std::ostream& out,
                      std::ostream& err);

}  // namespace quorane
