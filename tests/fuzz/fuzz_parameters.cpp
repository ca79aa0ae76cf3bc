// Fuzzes the settings reader through a real file: whatever the bytes, it must
// return (no crash, no sanitizer report), hold only what the line rules can
// produce, and agree with a plain model of how the file is cut into pieces:
// at most 999 characters or up to a line feed, text stopping at a NUL byte,
// the line end (LF or CR LF) not part of the piece.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz_file.h"
#include "run/settings/parameters.h"
#include "run/settings/setting_checks.h"

namespace {

constexpr size_t PIECE = 999;

Parameters model(const uint8_t* data, size_t size) {
    Parameters params;
    size_t at = 0;
    while (at < size) {
        size_t end = at;
        while (end < size && end - at < PIECE && data[end] != '\n') ++end;
        const bool line_end = end < size && end - at < PIECE;  // stopped at a line feed
        if (line_end) ++end;
        std::string piece(reinterpret_cast<const char*>(data + at), end - at);
        const size_t nul = piece.find('\0');
        if (nul != std::string::npos) piece.resize(nul);
        if (!piece.empty() && piece.back() == '\n') {
            piece.pop_back();
            if (!piece.empty() && piece.back() == '\r') piece.pop_back();
        }
        apply_parameter_line(piece, params);
        at = end;
    }
    return params;
}

bool plain_path(const std::string& path, size_t key_length) {
    if (path.size() > PIECE - key_length) return false;
    for (char ch : path)
        if (ch == ' ' || ch == '\t' || ch == '"' || ch == '\n' || ch == '\0') return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzFile file("parameters.txt");
    file.set(data, size);
    Parameters params;
    ParameterFileContent facts;
    read_parameters(file.path(), params, &facts);

    FUZZ_CHECK(params.dim_epi >= 0);
    FUZZ_CHECK(params.threads >= 0);
    FUZZ_CHECK(params.progress >= 0);
    FUZZ_CHECK(!std::isnan(params.alpha) && params.alpha >= 0.0);
    FUZZ_CHECK(plain_path(params.infile, 6));
    FUZZ_CHECK(plain_path(params.outfile, 7));
    FUZZ_CHECK(plain_path(params.tsv, 3));
    FUZZ_CHECK(plain_path(params.aic_missing, 11));
    FUZZ_CHECK(plain_path(params.checkpoint, 10));
    FUZZ_CHECK(plain_path(params.report, 6));
    FUZZ_CHECK(plain_path(params.aic_nan, 7));
    FUZZ_CHECK(plain_path(params.log, 3));

    const Parameters expected = model(data, size);
    FUZZ_CHECK(params.dim_epi == expected.dim_epi);
    FUZZ_CHECK(params.threads == expected.threads);
    FUZZ_CHECK(params.alpha == expected.alpha);
    FUZZ_CHECK(params.infile == expected.infile);
    FUZZ_CHECK(params.outfile == expected.outfile);
    FUZZ_CHECK(plain_path(params.phenotypes, 10));
    for (const std::optional<double>& level : {params.maf, params.geno})
        FUZZ_CHECK(!level || (!std::isnan(*level) && *level >= 0.0));
    FUZZ_CHECK(params.phenotypes == expected.phenotypes);
    FUZZ_CHECK(params.maf == expected.maf && params.geno == expected.geno);
    FUZZ_CHECK(params.tsv == expected.tsv);
    FUZZ_CHECK(params.aic_missing == expected.aic_missing);
    FUZZ_CHECK(params.progress == expected.progress);
    FUZZ_CHECK(params.aic_nan == expected.aic_nan);

    // The checks beyond the reader: a refusal names a line of the file; with
    // none, the filters hold what their ranges allow.
    const PhaseOutcome refusal = refuse_setting_values(facts.lines);
    if (refusal) {
        FUZZ_CHECK(refusal->exit_status == 1 && refusal->line.find(" of parameters.txt ") != std::string::npos);
    } else {
        FUZZ_CHECK(!params.maf || *params.maf <= 0.5);
        FUZZ_CHECK(!params.geno || *params.geno <= 1.0);
    }
    for (const std::string& note : near_miss_key_notes(facts.lines)) FUZZ_CHECK(note.rfind("Note: line ", 0) == 0);
    FUZZ_CHECK(params.checkpoint == expected.checkpoint);
    FUZZ_CHECK(params.report == expected.report);
    FUZZ_CHECK(params.log == expected.log);
    return 0;
}
