// Text between the game (Windows-1252, one byte a character) and the
// desktop (UTF-8). Characters that Windows-1252 cannot hold are skipped, as
// are malformed UTF-8 bytes: the game never sees a byte it did not expect.
#pragma once

#include <string>
#include <string_view>

namespace host {

std::string utf8ToWindows1252(std::string_view utf8);
std::string windows1252ToUtf8(std::string_view text);

}  // namespace host
