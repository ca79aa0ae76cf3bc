// Fuzzes the PLINK fileset reader through real files. The input is cut into
// the .bim text, the .fam text and the .bed bytes (two 16-bit lengths first),
// and the three are handed over as in-memory files behind x.bed, x.bim and
// x.fam in a scratch folder. For any bytes the reader must return (no crash,
// no sanitizer report), refuse with one line and an empty data set exactly
// when a plain model of the three formats refuses, and otherwise hold the
// names, classes and the genotype of every sample as the .bed bits give it.

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "data/plink_loader.h"
#include "fuzz_file.h"
#include "support/empty_data.h"
#include "support/failure_text.h"

namespace {

// The scratch folder with the three links, made once per process.
struct Fileset {
    FuzzFile bed{"x.bed"}, bim{"x.bim"}, fam{"x.fam"};
    std::string folder;
    std::string bed_path;

    Fileset() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/epifront-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data())) std::abort();
        folder = pattern;
        bed_path = folder + "/x.bed";
        link(bed, bed_path);
        link(bim, folder + "/x.bim");
        link(fam, folder + "/x.fam");
    }
    ~Fileset() {
        for (const char* name : {"/x.bed", "/x.bim", "/x.fam"}) ::unlink((folder + name).c_str());
        ::rmdir(folder.c_str());
    }
    static void link(const FuzzFile& file, const std::string& at) {
        if (::symlink(file.path().c_str(), at.c_str()) != 0) std::abort();
    }
};

// Lines of a .bim or .fam text: LF or CR LF ends, a last line without a
// line end counts; each line's blank- or tab-separated columns. Empty when
// a line has other than six columns.
std::optional<std::vector<std::vector<std::string>>> model_lines(const std::string& text) {
    std::vector<std::vector<std::string>> lines;
    if (text.find('\0') != std::string::npos) return std::nullopt;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::vector<std::string> columns = whitespace_columns(line);
        if (columns.size() != 6) return std::nullopt;
        lines.push_back(columns);
        at = end + 1;
    }
    return lines;
}

bool whole_position(const std::string& text) {
    const std::string digits = !text.empty() && text[0] == '-' ? text.substr(1) : text;
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    const std::string most = "9223372036854775807";
    const size_t first = std::min(digits.find_first_not_of('0'), digits.size());
    const std::string value = digits.substr(first);
    return value.size() < most.size() || (value.size() == most.size() && value <= most);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fileset files;
    size_t at = 0;
    auto take_length = [&]() -> size_t {
        if (size - at < 2) return 0;
        const size_t length = data[at] | (size_t{data[at + 1]} << 8);
        at += 2;
        return length;
    };
    const size_t bim_wanted = take_length(), fam_wanted = take_length();
    const size_t bim_size = std::min(bim_wanted, size - at);
    const std::string bim(reinterpret_cast<const char*>(data + at), bim_size);
    at += bim_size;
    const size_t fam_size = std::min(fam_wanted, size - at);
    const std::string fam(reinterpret_cast<const char*>(data + at), fam_size);
    at += fam_size;
    const uint8_t* bed = data + at;
    const size_t bed_size = size - at;
    files.bim.set(reinterpret_cast<const uint8_t*>(bim.data()), bim.size());
    files.fam.set(reinterpret_cast<const uint8_t*>(fam.data()), fam.size());
    files.bed.set(bed, bed_size);

    GenotypeData loaded;
    std::string error;
    const bool ok = succeeded(parse_plink_fileset(files.bed_path, loaded), error);

    // The model: magic number and SNP-major mode, six columns on every .bim
    // and .fam line, phenotypes 1 or 2, and a .bed of exactly one block of
    // (samples + 3) / 4 bytes per variant after its header.
    bool accept = bed_size >= 3 && bed[0] == 0x6c && bed[1] == 0x1b && bed[2] == 0x01;
    const auto variants = model_lines(bim);
    const auto samples = model_lines(fam);
    accept = accept && variants && samples;
    // Variant IDs that the table for programs could not carry, and
    // positions that are no whole number in the 64-bit range (a minus sign
    // allowed: PLINK's mark of a variant to skip).
    if (accept)
        for (const auto& line : *variants) accept = accept && line[1].find('\r') == std::string::npos &&
                                                    whole_position(line[3]);
    size_t block = 0;
    if (accept) {
        for (const auto& line : *samples) accept = accept && (line[5] == "1" || line[5] == "2");
        block = (samples->size() + 3) / 4;
        accept = accept && bed_size == 3 + variants->size() * block;
    }

    if (!ok) {
        FUZZ_CHECK(!accept);
        FUZZ_CHECK(is_empty_data(loaded));
        FUZZ_CHECK(!error.empty() && error.find('\n') == std::string::npos);
        return 0;
    }
    FUZZ_CHECK(accept);
    const int loci = static_cast<int>(variants->size());
    const int count = static_cast<int>(samples->size());
    FUZZ_CHECK(loaded.locus_count == loci && loaded.column_count == loci + 1 && loaded.sample_count == count);
    FUZZ_CHECK(loaded.locus_names.size() == static_cast<size_t>(loci) + 1);
    for (int c = 0; c < loci; ++c) FUZZ_CHECK(loaded.locus_names[c] == (*variants)[c][1]);
    FUZZ_CHECK(loaded.locus_names.back() == PLINK_CLASS_COLUMN_NAME);
    FUZZ_CHECK(loaded.words_per_locus == (count + 63) / 64);
    FUZZ_CHECK(loaded.planes.size() == static_cast<size_t>(loci) * 2 * loaded.words_per_locus);
    int totals[2] = {0, 0};
    for (int s = 0; s < count; ++s) {
        const int label = (*samples)[s][5] == "2" ? 1 : 0;
        ++totals[label];
        FUZZ_CHECK(loaded.classes[s] == label);
        FUZZ_CHECK(((loaded.class_plane[s / 64] >> (s % 64)) & 1) == static_cast<uint64_t>(label));
        for (int c = 0; c < loci; ++c) {
            // PLINK pairs: 00 two A1 copies, 01 missing, 10 one copy, 11 none.
            static const int CODE[4] = {2, 3, 1, 0};
            const int pair = (bed[3 + static_cast<size_t>(c) * block + s / 4] >> (2 * (s % 4))) & 3;
            FUZZ_CHECK(genotype_code(loaded, c, s) == CODE[pair]);
        }
    }
    FUZZ_CHECK(loaded.class_totals[0] == totals[0] && loaded.class_totals[1] == totals[1]);
    if (count % 64 != 0) {
        const uint64_t padding = ~uint64_t{0} << (count % 64);
        for (int c = 0; c < loci; ++c)
            for (int bit = 0; bit < 2; ++bit)
                FUZZ_CHECK((locus_plane(loaded, c, bit)[loaded.words_per_locus - 1] & padding) == 0);
        FUZZ_CHECK((loaded.class_plane.back() & padding) == 0);
    }
    return 0;
}
