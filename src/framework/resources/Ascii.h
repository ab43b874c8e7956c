#pragma once

#include <cctype>
#include <string>

namespace Brisk {

// `s` with its letters in lower case, byte by byte (names and extensions of
// data files, command words: never localised text).
inline std::string ToLowerAscii(std::string s) {
    for (char& c : s) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return s;
}

// Where the extension of the file `path` names starts (the position of its
// dot), or npos when the file's own name has no dot; '/' and '\\' both
// separate folders, so a dot in a folder's name is no extension.
inline size_t ExtensionDot(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    const size_t sep = path.find_last_of("/\\");
    return dot != std::string::npos && (sep == std::string::npos || dot > sep) ? dot
                                                                               : std::string::npos;
}

}  // namespace Brisk
