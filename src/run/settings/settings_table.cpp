#include "run/settings/settings_table.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <sstream>

#include "base/text.h"
#include "report/markup.h"
#include "run/settings/setting_value_checks.h"

namespace {

using P = Parameters;

// Keys that must end where a word would (KeyMatch::word) came after files
// that may hold lines such as "genotypes from chip 2" or "reported by ...",
// which must not start filtering or write a report to "ed".
const std::vector<SettingRow>& rows() {
    static const std::vector<SettingRow> table = {
        {"dim_epi", KeyMatch::prefix, &P::dim_epi, "2", nullptr, nullptr,
         "interaction order; only 2 (pairs) is supported", true, false, {}},
        {"alpha", KeyMatch::prefix, &P::alpha, "0", "0: nothing is reported", nullptr,
         "significance level before the Bonferroni correction; write\n0.05, not .05", true, true, {}},
        {"infile", KeyMatch::prefix, &P::infile, nullptr, "none", nullptr,
         "the genotype data: a comma-separated table, the .bed of a\nPLINK fileset, or a .vcf, .vcf.gz or .bcf file",
         true, false, {}},
        {"outfile", KeyMatch::prefix, &P::outfile, nullptr, "none", nullptr, "the results file", true, false, {}},
        {"threads", KeyMatch::prefix, &P::threads, "0", nullptr, "0 (every hardware thread)",
         "scoring threads; 0 is every hardware thread", true, false, {refuse_negative_threads, nullptr}},
        {"tsv", KeyMatch::prefix, &P::tsv, nullptr, "none", nullptr,
         "also write the results as a tab-separated table for programs\n(R, pandas) to this path", true, false, {}},
        {"aic_missing", KeyMatch::prefix, &P::aic_missing, nullptr, "keep", "keep",
         "keep: a missing call enters the AIC as the code 3; drop: the\nAIC is fitted on the samples called at both loci",
         true, true, {nullptr, refuse_unknown_aic_missing}},
        {"progress", KeyMatch::prefix, &P::progress, "50", nullptr, nullptr,
         "a progress line every this many pairs; 0 for none", true, false, {}},
        {"checkpoint", KeyMatch::prefix, &P::checkpoint, nullptr, "none", nullptr,
         "a file to save the scan's state to at least once a minute and\non Ctrl-C, and to resume it from", true, false, {}},
        {"phenotypes", KeyMatch::word, &P::phenotypes, nullptr, "none", nullptr,
         "the case/control phenotype file of a VCF or BCF infile, in\nPLINK's layout: FID, IID, 1 (control) or 2 (case)",
         true, false, {}},
        {"maf", KeyMatch::word, &P::maf, nullptr, "none", "no filter",
         "leave out loci whose minor-allele frequency is below it", true, false, {refuse_maf_text, nullptr}},
        {"geno", KeyMatch::word, &P::geno, nullptr, "none", "no filter",
         "leave out loci whose share of missing calls is above it", true, false, {refuse_geno_text, nullptr}},
        {"report", KeyMatch::word, &P::report, nullptr, "none", nullptr,
         "also write an HTML report of the run (one page, inline\ndrawings, nothing fetched) to this path", true, false, {}},
        {"aic_nan", KeyMatch::word, &P::aic_nan, nullptr, "keep", "keep",
         "keep: a pair whose AIC is not a number stays on the front;\ndrop: it is kept off the front and the screen",
         true, true, {nullptr, refuse_unknown_aic_nan}},
        // A word, so that a line such as "logistic model ..." sets nothing.
        {"log", KeyMatch::word, &P::log, nullptr, "none", nullptr,
         "also write a log of the run to this path: the command line, the\nsettings in force and every line it printed",
         false, false, {}},
        {"firth", KeyMatch::word, &P::firth, nullptr, "fallback", "fallback",
         "the follow-up tests of a pair from Firth's penalized fit:\nfallback where the plain fit separates or does not converge,\nalways, or no",
         false, false, {nullptr, refuse_unknown_firth}},
        // Read by an MPI build only.
        {"mpi_silence", KeyMatch::word, &P::mpi_silence, "120", nullptr, nullptr,
         "MPI: seconds without word from a process after which the job\nends as having lost it (at least 2)",
         false, false, {}},
        // The pair space. Not in the report's list of settings nor in the
        // fingerprint by row: the summary says the space, and the checkpoint
        // holds a print of the space itself (the loci of its sets), which a
        // list file edited in place changes too.
        {"extract", KeyMatch::word, &P::extract, nullptr, "none", nullptr,
         "keep only the loci named in this file, one name a line", false, false, {}},
        {"exclude", KeyMatch::word, &P::exclude, nullptr, "none", nullptr,
         "leave out the loci named in this file, one name a line", false, false, {}},
        {"chr", KeyMatch::word, &P::chr, nullptr, "none", "every chromosome",
         "keep only the loci on these chromosomes, e.g. 1-22,X (a\nPLINK fileset or a VCF)", false, false, {}},
        {"set_a", KeyMatch::word, &P::set_a, nullptr, "none", nullptr,
         "score only the pairs within the loci named in this file; with\nset_b, the pairs of one locus of each",
         false, false, {}},
        {"set_b", KeyMatch::word, &P::set_b, nullptr, "none", nullptr,
         "with set_a: the loci named in this file, or all for every\nkept locus", false, false, {}},
        {"gap", KeyMatch::word, &P::gap, nullptr, "none", "no gap",
         "leave out the pairs on one chromosome closer than this many\nkilobases (a PLINK fileset or a VCF)", false,
         false, {refuse_negative_gap, nullptr}},
        {"covariates", KeyMatch::word, &P::covariates, nullptr, "none", nullptr,
         "covariates of the adjusted follow-up fits, in PLINK's --covar\nlayout: FID, IID, then one column each",
         false, false, {}},
        {"covariate_names", KeyMatch::word, &P::covariate_names, nullptr, "all", nullptr,
         "the covariate file's columns to use, comma-separated", false, false,
         {nullptr, refuse_covariate_names_alone}},
        {"dosage", KeyMatch::word, &P::dosage, nullptr, "none", nullptr,
         "a VCF's hard calls from dosages (GT unread), by\nhard_call_threshold; DS: the ALT dosage; GP: the genotype\nprobabilities",
         false, false, {nullptr, refuse_unknown_dosage}},
        {"hard_call_threshold", KeyMatch::word, &P::hard_call_threshold, "0.1", nullptr, nullptr,
         "with dosage, a call when the dosage is within this of 0, 1\nor 2, otherwise missing (PLINK 2's --hard-call-threshold)",
         false, false, {refuse_hard_call_threshold_text, nullptr}},
        {"pheno_coding", KeyMatch::word, &P::phenotype_coding, "12", "12", "12",
         "how the .fam's or the phenotype file's case/control codes read:\n12 (1 control, 2 case; 0 and -9 missing) or 01, as PLINK's --1\n(0 control, 1 case; -9 missing)",
         false, false, {nullptr, refuse_unknown_phenotype_coding}},
        // A setting of its own rather than a value of aic_nan: a failed fit
        // need not have a NaN AIC (separation and the pass limit mostly end
        // finite), and with drop every pair whose AIC is not a number is
        // such a pair, so the two compose. It changes the front, so the
        // fingerprint holds it, once it is drop.
        {"failed_fits", KeyMatch::word, &P::failed_fits, nullptr, "keep", "keep",
         "keep: a pair whose AIC fit did not converge (separation,\na singular design, the pass limit) is on the front as\nits scores say; drop: it is kept off the front and the\nscreen, and prunes nothing",
         false, true, {nullptr, refuse_unknown_failed_fits}, true},
        // Not in the fingerprint: the screen runs after the scan, so a
        // checkpoint serves any level.
        {"interaction_alpha", KeyMatch::word, &P::interaction_alpha, nullptr, "none", nullptr,
         "also test the product term (1-df likelihood-ratio test) of\nevery pair of the front's loci and list the pairs below\nthis level divided by the pairs tested",
         false, false, {refuse_negative_interaction_alpha, nullptr}},
    };
    return table;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Position of the first decimal digit, or npos.
size_t first_digit(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i)
        if (is_digit(text[i])) return i;
    return std::string::npos;
}

// Integer from the first digit; 0 when there is none. Values beyond the int
// range saturate, so that no large number wraps round to a supported order.
int read_integer(const std::string& text) {
    const size_t at = first_digit(text);
    if (at == std::string::npos) return 0;
    long long value = 0;
    for (size_t i = at; i < text.size() && is_digit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > INT_MAX) return INT_MAX;
    }
    return static_cast<int>(value);
}

// Decimal floating-point number from the first digit: digits, an optional
// point and fraction, an optional exponent; 0.0 when there is none.
double read_real(const std::string& text) {
    const size_t at = first_digit(text);
    if (at == std::string::npos) return 0.0;
    size_t end = at;
    while (end < text.size() && is_digit(text[end])) ++end;
    if (end < text.size() && text[end] == '.') {
        ++end;
        while (end < text.size() && is_digit(text[end])) ++end;
    }
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        size_t exponent = end + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
        if (exponent < text.size() && is_digit(text[exponent])) {
            end = exponent;
            while (end < text.size() && is_digit(text[end])) ++end;
        }
    }
    const std::string number = text.substr(at, end - at);
    return std::strtod(number.c_str(), nullptr);
}

// Blanks and tabs skipped, then up to the next blank, tab, double quote or
// line feed; an opening double quote is dropped.
std::string read_path(const std::string& text) {
    size_t begin = 0;
    while (begin < text.size() && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
    if (begin >= text.size()) return std::string();
    size_t end = begin + 1;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '"' && text[end] != '\n')
        ++end;
    if (text[begin] == '"') ++begin;
    return text.substr(begin, end - begin);
}

bool matches(const SettingRow& row, const std::string& line) {
    const size_t length = std::strlen(row.key);
    if (line.compare(0, length, row.key) != 0) return false;
    if (row.match == KeyMatch::prefix || length == line.size()) return true;
    const char next = line[length];
    return next != '_' && !(next >= 'a' && next <= 'z') && !(next >= 'A' && next <= 'Z');
}

// The value as text: `exact` for the fingerprint, the stream's default
// format otherwise.
std::string value_text(const SettingRow& row, const Parameters& params, bool exact) {
    struct Text {
        const Parameters& params;
        bool exact;
        std::string number(double value) const { return exact ? exact_number_text(value) : format_number(value); }
        std::string operator()(int P::*field) const { return std::to_string(params.*field); }
        std::string operator()(double P::*field) const { return number(params.*field); }
        std::string operator()(std::optional<double> P::*field) const {
            return (params.*field) ? number(*(params.*field)) : std::string();
        }
        std::string operator()(std::string P::*field) const { return params.*field; }
    };
    return std::visit(Text{params, exact}, row.field);
}

bool at_default(const SettingRow& row, const Parameters& params) {
    static const Parameters defaults;
    return std::visit([&](auto field) { return params.*field == defaults.*field; }, row.field);
}

std::string shown_text(const SettingRow& row, const Parameters& params, bool exact) {
    if (row.shown_default && at_default(row, params)) return row.shown_default;
    return value_text(row, params, exact);
}

}  // namespace

Parameters::Parameters() {
    for (const SettingRow& row : rows())
        if (row.default_value) apply_setting_value(row, row.default_value, *this);
}

const std::vector<SettingRow>& settings_table() { return rows(); }

const SettingRow* setting_row_of_line(const std::string& line) {
    for (const SettingRow& row : rows())
        if (matches(row, line)) return &row;
    return nullptr;
}

const SettingRow* setting_row(const std::string& key) {
    for (const SettingRow& row : rows())
        if (key == row.key) return &row;
    return nullptr;
}

void apply_setting_value(const SettingRow& row, const std::string& value_part, Parameters& params) {
    struct Read {
        const std::string& text;
        Parameters& params;
        void operator()(int P::*field) const { params.*field = read_integer(text); }
        void operator()(double P::*field) const { params.*field = read_real(text); }
        void operator()(std::optional<double> P::*field) const { params.*field = read_real(text); }
        void operator()(std::string P::*field) const { params.*field = read_path(text); }
    };
    std::visit(Read{value_part, params}, row.field);
}

std::string report_text(const SettingRow& row, const Parameters& params) { return shown_text(row, params, false); }

std::string fingerprint_text(const SettingRow& row, const Parameters& params) {
    return shown_text(row, params, true);
}

std::vector<std::pair<std::string, std::string>> report_settings(const Parameters& params) {
    std::vector<std::pair<std::string, std::string>> settings;
    for (const SettingRow& row : rows())
        if (row.in_report) settings.emplace_back(row.key, report_text(row, params));
    return settings;
}

std::vector<std::pair<std::string, std::string>> report_settings_shown(const Parameters& params,
                                                                       const std::vector<std::string>& keys_set) {
    std::vector<std::pair<std::string, std::string>> settings = report_settings(params);
    const std::vector<std::pair<std::string, std::string>> defaults = report_settings(Parameters());
    for (size_t k = 0; k < settings.size(); ++k) {
        auto& setting = settings[k];
        const bool named = std::find(keys_set.begin(), keys_set.end(), setting.first) != keys_set.end();
        if (!setting.second.empty() && (named || setting.second != defaults[k].second)) continue;
        // The default as the value would show, or, for an empty one, as --help names it.
        const SettingRow* row = setting_row(setting.first);
        const char* named_default = row ? (row->help_default ? row->help_default : row->default_value) : nullptr;
        const std::string fallback = !setting.second.empty() ? setting.second : named_default ? named_default : "";
        setting.second = "not set" + (fallback.empty() ? std::string() : " (default: " + fallback + ")");
    }
    return settings;
}

std::vector<std::pair<std::string, std::string>> fingerprint_settings(const Parameters& params) {
    std::vector<std::pair<std::string, std::string>> settings;
    for (const SettingRow& row : rows()) {
        if (!row.in_fingerprint) continue;
        const std::string text = fingerprint_text(row, params);
        if (row.fingerprinted_when_changed && row.shown_default && text == row.shown_default) continue;
        settings.emplace_back(row.key, text);
    }
    return settings;
}

std::string settings_help() {
    // The descriptions start in one column, past the longest key.
    constexpr int KEY_COLUMN = 13;
    std::ostringstream text;
    for (const SettingRow& row : rows()) {
        text << "  " << std::left << std::setw(KEY_COLUMN) << row.key;
        // A key as long as the column is set off from its description by a blank.
        if (std::strlen(row.key) >= KEY_COLUMN) text << ' ';
        const char* shown = row.help_default ? row.help_default : row.default_value;
        for (const char* c = row.help; *c; ++c) {
            if (*c == '\n') text << '\n' << std::string(2 + KEY_COLUMN, ' ');
            else text << *c;
        }
        text << " [" << shown << "]\n";
    }
    return text.str();
}

std::string key_list() {
    std::string list;
    for (size_t k = 0; k < rows().size(); ++k)
        list += (k == 0 ? "" : k + 1 == rows().size() ? " and " : ", ") + std::string(rows()[k].key);
    return list;
}
