// Reading IFF files from a readable text description (the format is given at
// the top of IffDescription.cpp). A description is untrusted input: every
// error throws DataBuildError with "<source>:<line>: <what>".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "databuild/IffWriter.h"

namespace databuild {

// The top-level blocks in file order (at least one).
std::vector<std::unique_ptr<IffBlock>> parseIffDescription(std::string_view text,
                                                           const std::string& sourceName);
// The file bytes: the top-level blocks one after another.
std::vector<uint8_t> buildIffFromDescription(std::string_view text, const std::string& sourceName);

}  // namespace databuild
