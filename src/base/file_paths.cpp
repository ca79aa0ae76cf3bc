/*
 * Splits paths and decides whether two of them lead to one place. replacement_target follows the
 * links at the end of a path; path_identity then records device and inode numbers of the file and
 * its folder, and same_place compares those, so that different spellings match.
 */
#include "base/file_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

std::string folder_of(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string name_of(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string replacement_target(const std::string& path) {
    // Linux gives up after 40 links; so does this.
    std::string at = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st;
        // A missing file also ends the walk, so a dangling link yields the path it points to.
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
        char target[PATH_MAX];
        // readlink adds no terminating null, so the string is built from the returned length.
        const ssize_t length = ::readlink(at.c_str(), target, sizeof target - 1);
        if (length <= 0) return at;
        const std::string next(target, static_cast<size_t>(length));
        // A relative target counts from the link's own folder: "a/link" pointing to "b" becomes
        // "a/b".
        at = next[0] == '/' ? next : folder_of(at) + "/" + next;
    }
    return at;
}

PathIdentity path_identity(const std::string& path) {
    PathIdentity identity;
    if (path.empty()) return identity;
    const std::string place = replacement_target(path);
    const std::string name = name_of(place), folder = folder_of(place);
    // A path that ends in a folder of its own ("x/", "x/.", "..") names that
    // folder: identified as the file it is.
    const bool folder_itself = name.empty() || name == "." || name == "..";
    struct stat st;
    if (::stat(place.c_str(), &st) == 0) {
        identity.exists = true;
        identity.device = st.st_dev;
        identity.inode = st.st_ino;
    }
    // The folder stands in for both file and parent, with an empty name, so that "x/" and "x/."
    // compare equal.
    if (folder_itself) {
        identity.known = identity.exists;
        identity.folder_device = identity.device;
        identity.folder_inode = identity.inode;
        identity.name.clear();
        return identity;
    }
    if (::stat(folder.c_str(), &st) != 0) return identity;
    identity.known = true;
    identity.folder_device = st.st_dev;
    identity.folder_inode = st.st_ino;
    identity.name = name;
    return identity;
}

bool same_place(const PathIdentity& a, const PathIdentity& b) {
    // Catches hard links, whose names or folders differ. The test below also covers files that do
    // not exist yet, by folder and name.
    if (a.exists && b.exists && a.device == b.device && a.inode == b.inode) return true;
    return a.known && b.known && a.folder_device == b.folder_device && a.folder_inode == b.folder_inode &&
           a.name == b.name;
}

bool same_place(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    // Equal spellings match even when the folder cannot be reached and the identities stay
    // unknown.
    return a == b || same_place(path_identity(a), path_identity(b));
}

bool same_file(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    if (a.empty() || b.empty() || ::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
