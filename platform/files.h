#pragma once
// Paths and folders. The engine keeps path texts with "\" separators ("logs\", "a\b\");
// these functions map every "\" to "/" where a file or folder is opened or created.
#include <cstdio>
#include <string>

// The path with every "\" turned into "/".
std::string nativePath(const char* path);

// fopen on the mapped path; the mode as for fopen. Null on failure.
FILE* openFile(const char* path, const char* mode);

// Opens a regular file through open(2) with flags (O_RDONLY, or O_WRONLY | O_CREAT | O_APPEND,
// ...; mode for a file it creates) on the mapped path: the descriptor, close-on-exec, or -1 when
// the file cannot be opened or is no regular file. The open never waits: a FIFO, a device or a
// folder of that name counts as a file that is not there.
int openRegularFile(const char* path, int flags, unsigned mode = 0666);

// openFile for regular files only ("r" reads, "a" appends, creating the file when missing).
// Null on failure and for anything that is no regular file, without waiting on it.
FILE* openRegularStream(const char* path, const char* mode);

// Creates a new file for writing: its descriptor, close-on-exec; fails (-1) when a file of that
// name already exists (O_CREAT | O_EXCL), so two engines never share a file.
int createFileExclusive(const char* path);

// Writes first and then second (which may be empty) to the descriptor, in one write(2) where the
// file takes it all. A write that stops short goes on with the rest; true when everything was
// written, false as soon as a write fails or writes nothing (a full disk, a file-size limit,
// another error). What was written before the failure stays written.
bool writeWhole(int fd, const char* first, size_t firstLength, const char* second = nullptr,
                size_t secondLength = 0);

// Closes a descriptor (nothing for -1).
void closeDescriptor(int fd);

// Creates one folder (mapped path). True when it was created or already exists.
bool makeFolder(const char* path);

// True when a file or folder of that (mapped) name exists.
bool pathExists(const char* path);
