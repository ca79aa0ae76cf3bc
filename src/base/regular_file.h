#pragma once
// Opening the files a run reads, and the memory check made before a data set
// is allocated: shared by the settings reader and every data reader.

#include <cstdint>
#include <string>

// Owns a descriptor of a regular file. Only a regular file is read: a FIFO
// would block the open until some writer came, and a device such as /dev/zero
// would never end, so both are turned away. The open itself never blocks.
class RegularFile {
public:
    enum class Outcome { opened, cannot_open, not_regular };

    RegularFile() = default;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile();

    Outcome open(const std::string& path);
    int fd() const { return fd_; }
    uint64_t size() const { return size_; }
    // Hands the descriptor over to the caller, who closes it from then on.
    int release();

    // Reads up to `count` bytes; fewer only at the end of the file. Returns
    // the number read, or -1 on an error.
    long long read_up_to(void* buffer, size_t count);

private:
    int fd_ = -1;
    uint64_t size_ = 0;
};

enum class WholeRead { read, cannot_open, cannot_read };

// The whole of the regular file at `path`, of the size it has when opened,
// into `text`. A path that names no regular file cannot be opened.
WholeRead read_whole_file(const std::string& path, std::string& text);

// What the kernel says a new allocation may take without swapping; the
// physical memory when it does not say.
uint64_t available_memory();

// A data set too big for the machine is refused before anything is
// allocated, rather than ending in an allocation failure or in swapping.
// Returns true when `need` bytes are available; otherwise false with the
// refusal line for the data file at `path` in `error`.
bool memory_suffices(const std::string& path, uint64_t loci, uint64_t samples, uint64_t need, std::string& error);
