#pragma once
// What the paths of a run name: their folder and file name, the file behind
// a link, and whether two paths reach the same file.

#include <string>

// The folder part of a path ("." when it has none) and the name after it.
std::string folder_of(const std::string& path);
std::string name_of(const std::string& path);

// The file that replacing `path` must replace: a link to a regular file stays
// a link, and its target gets the new content.
std::string replacement_target(const std::string& path);

// True when both paths exist and name the same file (the same inode on the
// same device), whatever links or folders lead to it.
bool same_file(const std::string& a, const std::string& b);
