// The one error the data builder raises. Builder mistakes (a tag that is not
// four characters, a duplicate archive name, a description file that does
// not parse) are thrown as this; the databuild program prints the text and
// exits non-zero, and a test that builds a fixture fails loudly.
#pragma once

#include <stdexcept>
#include <string>

namespace databuild {

class DataBuildError : public std::runtime_error {
 public:
  explicit DataBuildError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace databuild
