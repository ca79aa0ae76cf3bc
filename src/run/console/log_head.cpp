/*
 * Renders a LogHead as the text that opens the log, quoting the command line so that a shell would
 * read back the same words.
 */
#include "run/console/log_head.h"

#include <unistd.h>

#include <climits>

namespace {

// Characters not listed here, such as a space, $ or *, get the whole word quoted.
bool plain_shell_character(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == '/' || c == ',' || c == ':' || c == '=' || c == '+' || c == '@' || c == '%';
}

std::string shell_word(const std::string& word) {
    // An empty word is not plain: it becomes '' and so keeps its place among the arguments.
    bool plain = !word.empty();
    for (const char c : word) plain = plain && plain_shell_character(c);
    if (plain) return word;
    std::string quoted = "'";
    // Nothing can be escaped inside single quotes, so a quote closes them, adds \' and reopens
    // them: it's becomes 'it'\''s'.
    for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

std::string shell_words(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) text += (text.empty() ? "" : " ") + shell_word(word);
    return text;
}

std::string log_head_text(const LogHead& head) {
    std::string text = head.program + "\n";
    text += "Command line: " + shell_words(head.command_line) + "\n";
    text += "Folder: " + head.folder + "\n";
    text += "Start time: " + head.start_time + "\n";
    text += "Settings in force:\n";
    for (const std::string& line : head.settings) text += line + "\n";
    return text + "\n";
}

std::string working_folder() {
    char path[PATH_MAX];
    return ::getcwd(path, sizeof path) ? std::string(path) : std::string();
}
