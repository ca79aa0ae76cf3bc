/*
 * Turns a text table of covariates into a numeric design for the samples of a loaded data set, or
 * refuses it with a message. The text is cut into rows, rows are matched to samples by ID or by
 * order, and samples with every chosen value are marked complete. Only then are levels collected,
 * constant columns refused, values filled and collinearity tested, since each of these looks at
 * complete samples alone. The rows are views into the text, which must stay alive and unchanged
 * until the parse ends.
 */
#include "data/covariate_file.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string_view>
#include <unordered_map>

#include "base/columns.h"
#include "base/regular_file.h"
#include "base/text.h"

namespace {

// A residual below this share of a column's norm makes it a combination of
// the columns before it: far above the rounding of a least-squares fit of a
// few dozen columns, far below any real covariate's own variation.
constexpr double COLLINEAR_TOLERANCE = 1e-9;

// One line that has columns. The fields point into the file's text, so a Row must not outlive that
// string; `line` counts blank lines too, so messages give the number an editor shows.
struct Row {
    size_t line = 0;
    std::vector<std::string_view> fields;
};

std::string in_file(const std::string& path) { return "The covariate file " + quoted(path) + " "; }

std::string at_line(const std::string& path, size_t line) {
    return "Malformed covariate file " + quoted(path) + ": line " + std::to_string(line) + ": ";
}

// Clears the result along with returning the error, so that no half-filled design is left after a
// refusal. The message arrives as a finished string, which lets callers build it from counts in
// `covariates` that are wiped here.
Failure refuse(SampleCovariates& covariates, ErrorKind kind, std::string message) {
    covariates = SampleCovariates{};
    return Error{kind, std::move(message)};
}

// Compares text, not numbers: "-9" is missing, while "-9.0" is a value.
bool is_missing(std::string_view value) { return value == "NA" || value == "-9"; }

// The value as a finite number, or false when it is not one whole.
bool number_of(std::string_view value, double& number) {
    // strtod needs a terminated string, which a view into the file is not.
    const std::string text(value);
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it, so an old ERANGE would reject a
    // good number.
    errno = 0;
    number = std::strtod(text.c_str(), &end);
    // The whole field must be used up, so "12kg" is no number; "1e999" fails on ERANGE, "inf" and
    // "nan" on isfinite.
    return !text.empty() && end == text.c_str() + text.size() && errno != ERANGE && std::isfinite(number);
}

// Empty entries are dropped: "age,,sex" gives age and sex, and an empty setting gives an empty
// list, which parse_covariate_text takes as every column.
std::vector<std::string> split_names(const std::string& names) {
    std::vector<std::string> list;
    size_t at = 0;
    while (at <= names.size()) {
        size_t end = names.find(',', at);
        if (end == std::string::npos) end = names.size();
        if (end > at) list.push_back(names.substr(at, end - at));
        at = end + 1;
    }
    return list;
}

// Joins names as prose: "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& names) {
    std::string text;
    for (size_t k = 0; k < names.size(); ++k)
        text += (k == 0 ? "" : k + 1 == names.size() ? " and " : ", ") + names[k];
    return text;
}

// The lines of the text with a column, the first the header.
std::vector<Row> rows_of(const std::string& text) {
    std::vector<Row> rows;
    for_each_text_line(text, [&](size_t line, std::string_view rest) {
        // The first call only counts, so that the fields can be sized before the second one fills
        // them.
        const int count = split_columns(rest, nullptr, 0);
        // Returning true moves on to the next line; false would end the walk and lose the rest of
        // the file.
        if (count == 0) return true;
        Row row;
        row.line = line;
        row.fields.resize(static_cast<size_t>(count));
        split_columns(rest, row.fields.data(), count);
        rows.push_back(std::move(row));
        return true;
    });
    return rows;
}

// The row of each sample (-1: none), or a refusal: two rows for one sample.
Failure match_rows(const std::string& path, const std::vector<Row>& rows, const GenotypeData& data,
                   std::vector<int>& row_of_sample) {
    // An empty family ID on the first sample marks a data set whose samples carry a single ID, so
    // a row's FID and IID must be brought to one name below.
    const bool vcf = !data.sample_family_ids.empty() && data.sample_family_ids[0].empty();
    std::unordered_map<std::string, size_t> row_of_key;
    std::unordered_map<std::string, size_t> line_of_id;
    for (size_t r = 1; r < rows.size(); ++r) {
        const std::string fid(rows[r].fields[0]), iid(rows[r].fields[1]);
        // Covers the whole file: a repeated FID and IID is refused even when the data set has no
        // such sample.
        const auto seen = line_of_id.emplace(fid + '\t' + iid, rows[r].line);
        if (!seen.second)
            return Error{ErrorKind::inconsistent_input,
                         at_line(path, rows[r].line) + "the sample " + quoted(fid) + " " + quoted(iid) +
                             " has a row already, on line " + std::to_string(seen.first->second)};
        std::vector<std::string> keys;
        if (!vcf) {
            keys.push_back(fid + '\t' + iid);
        } else {
            // The names a row may go by: "0 S1" is found as S1, "F1 S1" as F1_S1, and "S1 S1" as
            // either S1 or S1_S1.
            if (fid == iid || fid == "0") keys.push_back(iid);
            // Joined only when neither part has an underscore, since A_B with C and A with B_C
            // would both read A_B_C.
            if (fid.find('_') == std::string::npos && iid.find('_') == std::string::npos && fid != "0")
                keys.push_back(fid + '_' + iid);
        }
        for (const std::string& key : keys) {
            // Different rows can still meet in one key: "0 A_B" and "A B" both give A_B, and
            // nothing tells which one is meant.
            const auto placed = row_of_key.emplace(key, r);
            if (!placed.second)
                return Error{ErrorKind::inconsistent_input,
                             at_line(path, rows[r].line) + "a second row for the sample " +
                                 quoted(key) + " (the first on line " +
                                 std::to_string(rows[placed.first->second].line) + ")"};
        }
    }
    row_of_sample.assign(static_cast<size_t>(data.sample_count), -1);
    // Only the data set's samples are looked up, so rows for other samples are ignored, and a
    // sample without a row keeps -1.
    for (int s = 0; s < data.sample_count; ++s) {
        const std::string key = vcf ? data.sample_ids[s] : data.sample_family_ids[s] + '\t' + data.sample_ids[s];
        const auto found = row_of_key.find(key);
        if (found != row_of_key.end()) row_of_sample[s] = static_cast<int>(found->second);
    }
    return std::nullopt;
}

// Whether the design [1, values] on the complete samples has full column
// rank; when not, the message names the first column that the ones before it
// span, and those of them it is a combination of.
Failure refuse_collinear(const std::string& path, const SampleCovariates& c) {
    // One column more than the design, for the intercept. Each column has a nonzero entry, which
    // the division by its norm relies on: constant numeric covariates are refused earlier, and
    // each level with an indicator occurs in some complete sample.
    const Eigen::Index n = c.complete_count, p = c.columns + 1;
    Eigen::MatrixXd x(n, p);
    Eigen::Index row = 0;
    for (size_t s = 0; s < c.complete.size(); ++s) {
        if (!c.complete[s]) continue;
        x(row, 0) = 1.0;
        for (int k = 0; k < c.columns; ++k) x(row, k + 1) = c.values[s * c.columns + k];
        // Advances for complete samples only, so the matrix is filled without gaps and ends at
        // complete_count rows.
        ++row;
    }
    // Unit columns, so that the tolerance means the same for a covariate in
    // years as for a principal component.
    for (Eigen::Index k = 0; k < p; ++k) x.col(k) /= x.col(k).norm();
    // One pivoted factorization settles the usual case. The loop after it refits column by column,
    // only to name the culprit. Too few samples fail here as well: 3 of them cannot give rank 4 to
    // an intercept and three covariates.
    Eigen::ColPivHouseholderQR<Eigen::MatrixXd> whole(x);
    whole.setThreshold(COLLINEAR_TOLERANCE);
    if (whole.rank() == p) return std::nullopt;
    for (Eigen::Index k = 1; k < p; ++k) {
        const Eigen::MatrixXd before = x.leftCols(k);
        const Eigen::ColPivHouseholderQR<Eigen::MatrixXd> fit(before);
        const Eigen::VectorXd coefficients = fit.solve(x.col(k));
        // On a unit column the residual is the share that the columns before it leave unexplained.
        // The limit here is 1e-9 * 100 = 1e-7, looser than the rank test; a column above it counts
        // as independent and the search goes on.
        if ((before * coefficients - x.col(k)).norm() > COLLINEAR_TOLERANCE * 100) continue;
        std::vector<std::string> spanning;
        // Coefficients refer to unit columns, so one cut keeps rounding noise out of the message
        // for covariates of any scale. Column 0 is the intercept, which shifts design_names by
        // one.
        for (Eigen::Index j = 0; j < k; ++j)
            if (std::fabs(coefficients[j]) > 1e-6) spanning.push_back(j == 0 ? "the intercept" : c.design_names[j - 1]);
        return Error{ErrorKind::inconsistent_input,
                     in_file(path) + "holds collinear covariates over the " + std::to_string(n) +
                         " samples with every value: " + c.design_names[k - 1] + " is a combination of " +
                         listed(spanning) + "; leave one out (covariate_names)"};
    }
    // Reached when the rank falls short but no single column came under the residual limit; the
    // refusal then names none.
    return Error{ErrorKind::inconsistent_input, in_file(path) + "holds collinear covariates over the " +
                                                    std::to_string(n) + " samples with every value"};
}

}  // namespace

Failure parse_covariate_text(const std::string& path, const std::string& text, const std::string& names,
                             const GenotypeData& data, SampleCovariates& covariates) {
    covariates = SampleCovariates{};
    if (text.find('\0') != std::string::npos)
        return refuse(covariates, ErrorKind::malformed_input,
                      "Malformed covariate file " + quoted(path) + ": not a text file (it holds a NUL byte)");
    const std::vector<Row> rows = rows_of(text);
    if (rows.empty()) return refuse(covariates, ErrorKind::malformed_input, in_file(path) + "is empty");
    const bool with_ids = !data.sample_ids.empty();
    const std::vector<std::string_view>& header = rows[0].fields;
    // The size is tested first, so that a header of one column is not indexed past its end.
    const bool id_header = header.size() >= 2 && (header[0] == "FID" || header[0] == "#FID") && header[1] == "IID";
    if (with_ids && !id_header)
        return refuse(covariates, ErrorKind::malformed_input,
                      at_line(path, rows[0].line) + "the header must start with FID and IID, then the covariates' names");
    if (!with_ids && id_header)
        return refuse(covariates, ErrorKind::malformed_input,
                      at_line(path, rows[0].line) +
                          "a CSV data file has no sample IDs: write a header of the covariates' names alone and "
                          "one row per sample, in the data file's order");
    // Column numbers keep counting from the start of the row, IDs included, so they index `fields`
    // directly everywhere below.
    const size_t first = with_ids ? 2 : 0;
    std::map<std::string, size_t> column_of_name;
    for (size_t k = first; k < header.size(); ++k)
        if (!column_of_name.emplace(std::string(header[k]), k).second)
            return refuse(covariates, ErrorKind::malformed_input,
                          at_line(path, rows[0].line) + "the column " + quoted(std::string(header[k])) + " occurs twice");
    std::vector<size_t> chosen;
    const std::vector<std::string> wanted = split_names(names);
    if (wanted.empty()) {
        for (size_t k = first; k < header.size(); ++k) chosen.push_back(k);
    } else {
        for (const std::string& name : wanted) {
            const auto found = column_of_name.find(name);
            if (found == column_of_name.end())
                return refuse(covariates, ErrorKind::inconsistent_input,
                              in_file(path) + "has no column " + quoted(name) + " (covariate_names)");
            // A name given twice is taken once; a repeated column would be collinear with itself.
            if (std::find(chosen.begin(), chosen.end(), found->second) == chosen.end()) chosen.push_back(found->second);
        }
        // Back to file order, so that "sex,age" and "age,sex" give the same design.
        std::sort(chosen.begin(), chosen.end());
    }
    if (chosen.empty())
        return refuse(covariates, ErrorKind::inconsistent_input, in_file(path) + "has no covariate column");
    // Must precede match_rows and the loops below, which index a row's fields by the header's
    // column numbers without a further check.
    for (size_t r = 1; r < rows.size(); ++r)
        if (rows[r].fields.size() != header.size())
            return refuse(covariates, ErrorKind::malformed_input,
                          at_line(path, rows[r].line) + std::to_string(rows[r].fields.size()) + " columns, but the header has " +
                              std::to_string(header.size()));

    std::vector<int> row_of_sample;
    if (with_ids) {
        if (Failure failure = match_rows(path, rows, data, row_of_sample)) return refuse(covariates, failure->kind, failure->message);
    } else {
        if (rows.size() - 1 != static_cast<size_t>(data.sample_count))
            return refuse(covariates, ErrorKind::inconsistent_input,
                          in_file(path) + "has " + std::to_string(rows.size() - 1) + " rows, but the data file has " +
                              std::to_string(data.sample_count) + " samples (a CSV data file's covariates are one row "
                              "per sample, in its order)");
        // Row 0 is the header, so sample 0 reads row 1.
        for (int s = 0; s < data.sample_count; ++s) row_of_sample.push_back(s + 1);
    }

    // Each sample: its row, and whether every chosen value is present.
    covariates.complete.assign(static_cast<size_t>(data.sample_count), 0);
    for (int s = 0; s < data.sample_count; ++s) {
        if (row_of_sample[s] < 0) {
            ++covariates.without_row;
            continue;
        }
        const Row& row = rows[static_cast<size_t>(row_of_sample[s])];
        // Only chosen columns count: a gap in a column that was not asked for does not cost the
        // sample its place.
        const bool complete = std::none_of(chosen.begin(), chosen.end(), [&](size_t k) { return is_missing(row.fields[k]); });
        covariates.complete[s] = complete ? 1 : 0;
        if (complete) ++covariates.complete_count;
        else ++covariates.with_missing;
    }
    // Going on needs at least one complete sample, as the refusal of a constant column quotes
    // seen[0].
    if (covariates.complete_count == 0)
        return refuse(covariates, ErrorKind::inconsistent_input,
                      in_file(path) + "gives no sample of the data set every covariate (" +
                          std::to_string(covariates.without_row) + " without a row, " +
                          std::to_string(covariates.with_missing) + " with a missing value)");

    // A column is numeric when every value of the file is a number or missing.
    for (const size_t k : chosen) {
        CovariateColumn column;
        column.name = std::string(header[k]);
        double number = 0.0;
        // Judged over all rows, also those of samples left out, so the type of a column does not
        // depend on which samples the data set has. A single word such as "unknown" makes it
        // categorical.
        for (size_t r = 1; r < rows.size() && !column.categorical; ++r)
            if (!is_missing(rows[r].fields[k]) && !number_of(rows[r].fields[k], number)) column.categorical = true;
        std::vector<std::string> seen;
        // Complete samples only: a level that none of them has would become a column of zeros.
        for (int s = 0; s < data.sample_count; ++s)
            if (covariates.complete[s]) seen.emplace_back(rows[static_cast<size_t>(row_of_sample[s])].fields[k]);
        // Sorted as text, so "10" comes before "2". The first level becomes the reference, and
        // unique needs equal values side by side.
        std::sort(seen.begin(), seen.end());
        seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
        // Numbers are compared by value, since "1" and "1.0" are two texts but one constant, which
        // the intercept already covers.
        const bool constant = column.categorical ? seen.size() < 2 : [&] {
            double low = 0, high = 0;
            for (size_t v = 0; v < seen.size(); ++v) {
                number_of(seen[v], number);
                if (v == 0 || number < low) low = number;
                if (v == 0 || number > high) high = number;
            }
            return low == high;
        }();
        if (constant)
            return refuse(covariates, ErrorKind::inconsistent_input,
                          in_file(path) + "holds the covariate " + column.name + " constant (" + seen[0] +
                              ") over the " + std::to_string(covariates.complete_count) +
                              " samples with every value; leave it out (covariate_names)");
        if (column.categorical) {
            column.levels = seen;
            // The reference gets no column, because indicators for all levels would add up to the
            // intercept. Levels A, B and C of "site" give site=B and site=C.
            for (size_t level = 1; level < seen.size(); ++level) covariates.design_names.push_back(column.name + '=' + seen[level]);
        } else {
            covariates.design_names.push_back(column.name);
        }
        covariates.covariates.push_back(std::move(column));
    }
    covariates.columns = static_cast<int>(covariates.design_names.size());

    // One run of `columns` values per sample. Incomplete samples keep their zeros, so `complete`
    // must be consulted before a zero is read as a value.
    covariates.values.assign(static_cast<size_t>(data.sample_count) * covariates.columns, 0.0);
    for (int s = 0; s < data.sample_count; ++s) {
        if (!covariates.complete[s]) continue;
        const Row& row = rows[static_cast<size_t>(row_of_sample[s])];
        double* out = covariates.values.data() + static_cast<size_t>(s) * covariates.columns;
        // `out` moves one place per design column, in the order design_names was filled above; the
        // two must stay in step. With levels A, B and C, a sample in C writes 0 and 1, one in A
        // writes 0 and 0.
        for (size_t c = 0; c < chosen.size(); ++c) {
            const CovariateColumn& column = covariates.covariates[c];
            const std::string_view value = row.fields[chosen[c]];
            if (!column.categorical) {
                number_of(value, *out++);
                continue;
            }
            for (size_t level = 1; level < column.levels.size(); ++level) *out++ = value == column.levels[level] ? 1.0 : 0.0;
        }
    }
    // Comes last, as it reads the filled values, `complete` and design_names.
    if (Failure collinear = refuse_collinear(path, covariates))
        return refuse(covariates, collinear->kind, collinear->message);
    return std::nullopt;
}

Failure read_covariate_file(const std::string& path, const std::string& names, const GenotypeData& data,
                            SampleCovariates& covariates) {
    // Cleared here because the two returns for an unreadable file do not pass through `refuse`.
    covariates = SampleCovariates{};
    std::string text;
    switch (read_whole_file(path, text)) {
        case WholeRead::read: break;
        case WholeRead::cannot_open: return Error{ErrorKind::io, "Cannot open the covariate file " + quoted(path)};
        case WholeRead::cannot_read: return Error{ErrorKind::io, "Cannot read the covariate file " + quoted(path)};
    }
    return parse_covariate_text(path, text, names, data, covariates);
}

// Gives, for example, "age, site (categorical, levels A (reference), B); 90 samples with every
// covariate, 10 left out (4 without a row, 6 with a missing value)". The part on samples left out
// is dropped when there are none.
std::string covariates_summary(const SampleCovariates& covariates) {
    std::string text;
    for (size_t c = 0; c < covariates.covariates.size(); ++c) {
        const CovariateColumn& column = covariates.covariates[c];
        text += (c == 0 ? "" : ", ") + column.name;
        if (!column.categorical) continue;
        text += " (categorical, levels ";
        for (size_t level = 0; level < column.levels.size(); ++level)
            text += (level == 0 ? "" : ", ") + column.levels[level] + (level == 0 ? " (reference)" : "");
        text += ")";
    }
    const int64_t left_out = covariates.without_row + covariates.with_missing;
    text += "; " + std::to_string(covariates.complete_count) + " samples with every covariate";
    if (left_out > 0)
        text += ", " + std::to_string(left_out) + " left out (" + std::to_string(covariates.without_row) +
                " without a row, " + std::to_string(covariates.with_missing) + " with a missing value)";
    return text;
}
