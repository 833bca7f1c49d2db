#pragma once
// Finding a file whose name was given in another case. Settings and protocol options may
// reach the engine lower-cased ("books/mybook.bin") while the disk holds "Books/MyBook.BIN";
// on a case-sensitive file system the plain name would never be found.
#include <string>

// The path to open for `path`. "\" separators become "/" first, as for every opened path.
// When the mapped name exists, it is returned as it stands. Otherwise each component is
// matched against its folder's entries: a component that exists as written is kept, and
// one that does not takes the first entry in name order (byte order) equal to it ignoring
// ASCII case (a folder for every component but the last). "." , ".." and empty components
// are kept. When some component matches nothing, the mapped name is returned unchanged, so
// the caller's open fails on the name the user gave.
std::string findPathIgnoringCase(const std::string& path);
