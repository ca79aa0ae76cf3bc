#pragma once
// Writing straight to a descriptor, unbuffered, for lines that must not
// tear with other writers of the same terminal.

#include <string>

// Writes all of `text` to `fd`, in as few calls as the kernel allows. False
// when a call fails or writes nothing: a closed terminal only loses the text.
bool write_all(int fd, const std::string& text);
