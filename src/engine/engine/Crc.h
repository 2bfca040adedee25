// Name CRCs. Names throughout the system (script command words, script flags
// and functions, object and property names, archive directory keys) are
// compared as 32-bit CRCs of their text, hashed once when loaded.
//
// The CRC is the reflected CRC-32 (polynomial 0xEDB88320) with one
// difference from the common form: the register starts at 0 and the result
// is not inverted, so the empty text hashes to 0 and "abc" to 0xCA6598D0.
// Stored names depend on these exact values; never "fix" them to the
// common CRC-32.
//
// Pure functions with no state: safe from any thread, and usable by the data
// builder without installing anything.
#pragma once

#include <cstddef>
#include <cstdint>

// CRC of a byte sequence.
uint32_t crcBytes(const void* data, size_t length);

// CRC of a NUL-terminated text, case-sensitive.
uint32_t crcString(const char* text);

// CRC of the text with ASCII A to Z folded to a to z (the archive directory
// keys, so "DATA.TRE" and "data.tre" hash alike).
uint32_t crcStringLower(const char* text);
