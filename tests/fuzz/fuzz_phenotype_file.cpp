// Fuzzes the phenotype-file reader through a real file: whatever the bytes,
// it must return (no crash, no sanitizer report), refuse with one line and
// an empty table exactly when a plain model of the layout refuses, and
// otherwise hold each IID with the phenotype and line that the model gives.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/phenotype_file.h"
#include "fuzz_file.h"
#include "support/failure_text.h"

namespace {

// Text without NUL bytes; lines end at LF, a CR before it dropped, a last line without one counts;
// columns are split at blanks and tabs; a line without columns is skipped;
// the first line with columns is a header when its first column is FID or
// #FID; a UTF-8 byte-order mark before the first line is no part of it.
std::optional<std::map<std::string, std::pair<int, size_t>>> model(const std::string& text) {
    std::map<std::string, std::pair<int, size_t>> entries;
    if (text.find('\0') != std::string::npos) return std::nullopt;
    size_t at = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0, number = 0;
    bool first = true;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::vector<std::string> columns = whitespace_columns(line);
        if (columns.empty()) continue;
        const bool header = first && (columns[0] == "FID" || columns[0] == "#FID");
        first = false;
        if (header) continue;
        // FID, IID, phenotype, and a sex column or none.
        if (columns.size() != 3 && columns.size() != 4) return std::nullopt;
        int label;
        if (columns[2] == "1") label = 0;
        else if (columns[2] == "2") label = 1;
        else if (columns[2] == "0" || columns[2] == "-9" || columns[2] == "NA") label = PHENOTYPE_MISSING;
        else return std::nullopt;
        if (!entries.emplace(columns[1], std::make_pair(label, number)).second) return std::nullopt;
    }
    return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzFile file("phenotypes.txt");
    file.set(data, size);
    PhenotypeTable table;
    std::string error;
    const bool ok = succeeded(read_phenotype_file(file.path(), table), error);
    const auto expected = model(std::string(reinterpret_cast<const char*>(data), size));
    if (!ok) {
        FUZZ_CHECK(!expected);
        FUZZ_CHECK(table.empty());
        FUZZ_CHECK(!error.empty() && error.find('\n') == std::string::npos);
        FUZZ_CHECK(error.compare(0, 26, "Malformed phenotype file \"") == 0);
        return 0;
    }
    FUZZ_CHECK(expected.has_value());
    FUZZ_CHECK(table.size() == expected->size());
    for (const auto& [name, entry] : *expected) {
        const auto found = table.find(name);
        FUZZ_CHECK(found != table.end());
        FUZZ_CHECK(found->second.label == entry.first);
        FUZZ_CHECK(found->second.line == entry.second);
    }
    return 0;
}
