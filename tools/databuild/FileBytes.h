// Whole files in and out of the data builder; failures throw DataBuildError
// naming the path.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace databuild {

std::vector<uint8_t> readFileBytes(const std::string& path);
// Creates or truncates the file (mode 0666 less the umask).
void writeFileBytes(const std::string& path, const std::vector<uint8_t>& data);

}  // namespace databuild
