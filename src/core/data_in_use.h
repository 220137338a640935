#pragma once
// What a second copy of the app, or a command that would change the data, says when a running copy holds
// the data folder (platform::Files::holdDataFolder).

namespace quorane {

inline constexpr const char* kDataInUse = "O Quorane já está aberto com estes dados.";

}  // namespace quorane
