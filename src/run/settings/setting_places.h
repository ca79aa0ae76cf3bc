#pragma once
// Where each setting's value came from, so that a message names the line of
// the parameter file or the flag that gave it, and a hint is written in the
// words the user used: a flag for a run started from flags, a line for one
// started from a parameter file.

#include <map>
#include <string>

struct SettingPlace {
    std::string file;  // the parameter file of the line; "" for a flag
    int line = 0;      // its line, from 1
    std::string flag;  // the flag as written ("--bfile" for infile); "" for a line
};

struct SettingPlaces {
    // No argument: ./parameters.txt alone, the method's run, whose
    // messages stay worded as they always were.
    bool method_run = true;
    std::string file;  // the parameter file that was read; "" for none
    std::map<std::string, SettingPlace> last_set;  // per key, the line or flag that set it last
};

// "line 3 of study.txt" or "the command line (--aic_nan)"; "" when nothing
// set the key.
std::string place_text(const SettingPlaces& places, const std::string& key);

// Whether a hint about `key` names a flag: a flag set it last, or nothing
// set it and no parameter file was read in a run with arguments.
bool in_flag_words(const SettingPlaces& places, const std::string& key);

// The parameter file that a hint to add a line names: the one read, or
// parameters.txt.
std::string hinted_file(const SettingPlaces& places);
