// Case-insensitive text for names of files, archives and keys. Only ASCII
// letters fold, and bytes compare unsigned, so "_" sorts before letters and
// every machine sorts alike (the data builder uses the same functions).
#pragma once

#include <cstddef>

constexpr char asciiToLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// <0, 0 or >0, like strcmp, over the folded unsigned bytes.
int compareNoCase(const char* a, const char* b);
int compareNoCaseN(const char* a, const char* b, size_t count);
