#pragma once
// What the paths of a run name: their folder and file name, the file behind
// a link, and whether two paths reach the same file.

#include <string>

// The folder part of a path ("." when it has none) and the name after it.
std::string folder_of(const std::string& path);
std::string name_of(const std::string& path);

// The file that replacing `path` must replace: a link stays a link, and its
// target gets the new content, also a target that does not exist yet (as a
// shell's `>` would create it). A chain of links is followed to its end.
std::string replacement_target(const std::string& path);

// What a path will name once a file is written there: the folder that will
// hold it, by device and inode (so that ./, ../, absolute spellings and links
// among the folders all come to one), and the name in it, after following a
// link at the end; and, when a file is there already, that file by device
// and inode (so that hard links come to one too).
struct PathIdentity {
    bool known = false;  // false when the folder cannot be reached
    unsigned long long folder_device = 0, folder_inode = 0;
    std::string name;
    bool exists = false;
    unsigned long long device = 0, inode = 0;
};
PathIdentity path_identity(const std::string& path);

// True when writing one of the paths would change what the other names,
// whether or not a file is there yet.
bool same_place(const PathIdentity& a, const PathIdentity& b);
bool same_place(const std::string& a, const std::string& b);

// True when both paths exist and name the same file (the same inode on the
// same device), whatever links or folders lead to it.
bool same_file(const std::string& a, const std::string& b);
