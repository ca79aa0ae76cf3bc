#include "run/settings/command_line.h"

#include <climits>

#include "run/settings/parameters.h"
#include "run/settings/setting_value_checks.h"

namespace {

bool is_flag(const std::string& word) { return word.size() > 2 && word.compare(0, 2, "--") == 0; }

CommandLine refused(const std::string& line) {
    CommandLine refusal;
    refusal.refusal = line;
    return refusal;
}

bool digits_alone(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

std::string partly_read_number_refusal(const std::string& flag, const std::string& value, SettingValue kind) {
    // As a line is read: blanks and an "=" before the number are no part of it.
    const std::string text = written_value_text(" " + value);
    if (kind == SettingValue::integer) {
        if (!digits_alone(text)) return "The flag " + flag + " takes a whole number in digits alone, not \"" + value + "\"";
        if (text.size() > 10 || std::stoll(text) > INT_MAX)
            return "The flag " + flag + " takes a whole number up to " + std::to_string(INT_MAX) + ", not \"" + value +
                   "\"";
    }
    double number = 0;
    if (kind == SettingValue::real && !plain_decimal(text, number))
        return "The flag " + flag + " takes a plain decimal number such as 0.05 or 1e-3 (a digit first, no sign, "
                                    "nothing after it, within the range of numbers), not \"" + value + "\"";
    return std::string();
}

CommandLine read_command_line(const std::vector<std::string>& arguments,
                              const std::function<SettingValue(const std::string& key)>& setting_value,
                              const OwnCheckRefuses& own_check) {
    CommandLine line;
    line.params_file = PARAMETER_FILE;
    line.flags_given = !arguments.empty();
    std::vector<SettingFlag> given;
    std::string out_prefix;
    bool html = false;
    std::vector<std::string> data_flags;  // the distinct flags that named the data
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        if (!is_flag(word))
            return refused("Unexpected argument \"" + word +
                           "\": settings are given as --KEY VALUE and a parameter file as --params FILE "
                           "(epifront --help lists them)");
        const std::string name = word.substr(2);
        if (name == "html") {
            html = true;
            continue;
        }
        const bool own = name == "params" || name == "bfile" || name == "vcf" || name == "bcf" ||
                         name == "pheno" || name == "out";
        const SettingValue kind = own ? SettingValue::word : setting_value(name);
        if (kind == SettingValue::unknown) return refused("Unknown flag " + word + " (epifront --help lists the flags)");
        if (i + 1 >= arguments.size() || is_flag(arguments[i + 1]))
            return refused("The flag " + word + " needs a value");
        const std::string& value = arguments[++i];
        // A line would cut such a value at the blank, and no path of a
        // setting can hold one; the parameter file is opened as named.
        if (kind == SettingValue::word && name != "params" &&
            value.find_first_of(" \t\"") != std::string::npos)
            return refused("The value of " + word + " holds a blank, a tab or a double quote, which no setting's "
                           "path or word can: \"" + value + "\"");
        // A flag's number is new input: read whole, unless the setting's own
        // check refuses the value, which then says why in its own words.
        if (kind == SettingValue::integer || kind == SettingValue::real)
            if (!own_check || !own_check(name, value)) {
                const std::string refusal = partly_read_number_refusal(word, value, kind);
                if (!refusal.empty()) return refused(refusal);
            }
        if (name == "infile" || name == "bfile" || name == "vcf" || name == "bcf") {
            bool seen = false;
            for (const std::string& flag : data_flags) seen = seen || flag == word;
            if (!seen) data_flags.push_back(word);
        }
        if (name == "params") {
            line.params_named = true;
            line.params_file = value;
        } else if (name == "bfile") {
            given.push_back({"infile", value + ".bed", word});
        } else if (name == "vcf" || name == "bcf") {
            given.push_back({"infile", value, word});
        } else if (name == "pheno") {
            given.push_back({"phenotypes", value, word});
        } else if (name == "out") {
            // A prefix names files: "-h" is a flag given in the wrong place,
            // and "dir/" would make hidden files named ".results.txt".
            if (value.empty() || value[0] == '-')
                return refused("The flag --out needs a prefix such as results/study, not \"" + value + "\"");
            if (value.back() == '/')
                return refused("The --out prefix \"" + value + "\" ends in a folder separator: name the files too, "
                               "as in " + value + "study");
            out_prefix = value;
        } else {
            given.push_back({name, value, word});
        }
    }
    if (data_flags.size() > 1)
        return refused(data_flags[0] + " and " + data_flags[1] + " both name the data: give one of them");
    if (html && out_prefix.empty()) return refused("The flag --html needs --out PREFIX: the report is PREFIX.html");
    // The prefix's files first, so that a flag naming one of them itself wins.
    if (!out_prefix.empty()) {
        line.settings.push_back({"outfile", out_prefix + ".results.txt", "--out"});
        line.settings.push_back({"tsv", out_prefix + ".tsv", "--out"});
        line.settings.push_back({"log", out_prefix + ".log", "--out"});
        if (html) line.settings.push_back({"report", out_prefix + ".html", "--out --html"});
    }
    line.settings.insert(line.settings.end(), given.begin(), given.end());
    return line;
}
