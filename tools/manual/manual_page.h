#pragma once
// The installed documentation that follows the settings: the man page
// epifront(1) and the bash completion of the flags. Both are made at build
// time from the settings as the program knows them, so that neither can
// fall behind a new setting.

#include <string>
#include <vector>

// One setting as a reader of the manual sees it.
struct DocumentedSetting {
    std::string key;           // the parameter file's key, and the flag --key
    std::string value;         // the value's placeholder: PATH, NUMBER, N, or the words it takes
    std::string default_text;  // what holds without it
    std::string help;          // one sentence or a few
    std::vector<std::string> words;  // the values it takes, when they are a few words; else empty
    bool path = false;               // the value is a file name
};

// The man page, in roff (man macros), for `version`.
std::string manual_page(const std::vector<DocumentedSetting>& settings, const std::string& version);

// A bash completion script for the program's flags, their file names and
// the words a setting takes.
std::string bash_completion(const std::vector<DocumentedSetting>& settings);
