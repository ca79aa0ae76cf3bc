#pragma once
// The command line as PLINK and bcftools users write it: every setting as
// --KEY VALUE, a parameter file named by --params, the familiar inputs
// (--bfile, --vcf, --bcf with --pheno) and every output under one --out
// prefix. Read before anything else, and refused whole when a word of it is
// not understood.

#include <functional>
#include <string>
#include <vector>

// One setting as the command line gives it: the value is read as the
// parameter file's line "KEY VALUE" would be.
struct SettingFlag {
    std::string key;
    std::string value;
    std::string flag;  // the flag that gave it, as written ("--bfile" for infile): messages name it
};

struct CommandLine {
    bool flags_given = false;         // any flag at all: the settings may come from them alone
    bool params_named = false;        // --params was given
    std::string params_file;          // --params FILE, or parameters.txt
    std::vector<SettingFlag> settings;  // in the order they apply, the last of a key winning
    std::string refusal;              // not empty: the one line that refuses the command line
};

// What a setting's value is, for the command line reader.
enum class SettingValue {
    unknown,  // no setting has the key
    integer,  // digits alone
    real,     // a decimal number: digits, an optional point and fraction, an optional exponent
    word,     // a path or a word such as keep: a line cannot hold a blank in it
};

// Whether the setting `key`'s own check refuses `value` (the flag's value):
// that check then says so later in its own words, which the command line
// reader leaves to it.
using OwnCheckRefuses = std::function<bool(const std::string& key, const std::string& value)>;

// Reads `arguments` (argv without the program's name; --help, -h and
// --version are dealt with before). `setting_value` tells the keys of the
// settings, each of which is a flag --KEY VALUE. A number is new input, read
// whole: a sign, text after it, nan, inf or grouping refuse the line, unless
// `own_check` (when given) refuses the value itself.
CommandLine read_command_line(const std::vector<std::string>& arguments,
                              const std::function<SettingValue(const std::string& key)>& setting_value,
                              const OwnCheckRefuses& own_check = nullptr);

// The refusal of a flag's number that is not read whole, or "" for one that
// is: `flag` as written, `value` as given.
std::string partly_read_number_refusal(const std::string& flag, const std::string& value, SettingValue kind);

// The exit status of a refused command line.
inline constexpr int COMMAND_LINE_REFUSED = 2;
