/*
 * Repeats write from the first unsent byte until none is left; empty text succeeds without a call.
 */
#include "base/write_all.h"

#include <unistd.h>

bool write_all(int fd, const std::string& text) {
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t got = ::write(fd, text.data() + written, text.size() - written);
        if (got <= 0) return false;
        written += static_cast<size_t>(got);
    }
    return true;
}
