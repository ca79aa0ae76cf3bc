// Writes the man page epifront(1) and the bash completion of the flags,
// both made from the program's settings, at build time:
//   epifront-manual MAN_PAGE COMPLETION VERSION

#include <fstream>
#include <iostream>

#include "manual/documented_settings.h"
#include "manual/manual_page.h"

namespace {

bool write_file(const char* path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    if (!file) std::cerr << "epifront-manual: cannot write " << path << std::endl;
    return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: epifront-manual MAN_PAGE COMPLETION VERSION" << std::endl;
        return 2;
    }
    const std::vector<DocumentedSetting> settings = documented_settings();
    const bool written = write_file(argv[1], manual_page(settings, argv[3])) &&
                         write_file(argv[2], bash_completion(settings));
    return written ? 0 : 1;
}
