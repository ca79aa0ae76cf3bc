/*
 * Builds the table's text and sends it to disk through an AtomicOutput. The small helpers each
 * turn one value into a field, and format_tsv_row joins the fields in the order in which
 * tsv_header names the columns, so a change to one needs the same change in the other. The
 * optional columns follow the two flags in the header but each row's own contents in the rows, so
 * the caller must keep flags and rows in step. finish_tsv_table stops short of putting the file in
 * place; write_tsv_table adds that step.
 */
#include "report/tsv_table.h"

#include <cmath>
#include <cstdio>

#include "base/atomic_output.h"

std::string tsv_header(bool adjusted, bool lists) {
    return std::string("locus1\tlocus2\tk2\taic\ton_front\tchisq\tp\tsignificant"
                       "\tn_called\tmaf1\tmaf2\tchrom1\tpos1\tchrom2\tpos2\tp_locus1\tp_locus2\tp_interaction\tfit") +
           (adjusted ? "\tn_adj\tor_interaction_adj\tse_interaction_adj\tp_interaction_adj\tp_joint_adj\tfit_adj" : "") +
           (lists ? "\tlists" : "");
}

std::string tsv_number(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    // 17 significant digits identify every double.
    char text[32];
    // The longest text, such as -2.2250738585072014e-308, has 24 characters, so 32 leave room for
    // it and its terminator.
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::string tsv_name(const std::string& name) {
    if (name.find_first_of("\"\t\r\n") == std::string::npos) return name;
    std::string quoted = "\"";
    // The name a"b becomes "a""b"; tabs and line breaks are copied unchanged, since the outer
    // quotes protect them.
    for (const char ch : name) {
        if (ch == '"') quoted += '"';
        quoted += ch;
    }
    return quoted + '"';
}

namespace {

std::string mapped_text(const std::string& chromosome) { return chromosome.empty() ? "NA" : tsv_name(chromosome); }

// Zero is printed as a position; a negative value means that there is none.
std::string mapped_position(int64_t position) { return position < 0 ? "NA" : std::to_string(position); }

// A NaN p_interaction is written as "NA", while a NaN among the other numbers here goes through
// tsv_number and comes out as "nan".
std::string facts_fields(const PairFollowUp& f) {
    return std::to_string(f.n_called) + '\t' + tsv_number(f.maf1) + '\t' + tsv_number(f.maf2) + '\t' +
           mapped_text(f.chrom1) + '\t' + mapped_position(f.pos1) + '\t' + mapped_text(f.chrom2) + '\t' +
           mapped_position(f.pos2) + '\t' + tsv_number(f.p_locus1) + '\t' + tsv_number(f.p_locus2) + '\t' +
           (std::isnan(f.p_interaction) ? std::string("NA") : tsv_number(f.p_interaction)) + '\t' +
           (f.firth ? "firth" : fit_status_name(f.fit));
}

std::string defined_number(double value) { return std::isnan(value) ? std::string("NA") : tsv_number(value); }

std::string adjusted_fields(const AdjustedFollowUp& a) {
    return '\t' + std::to_string(a.n) + '\t' + defined_number(a.odds_ratio) + '\t' + defined_number(a.standard_error) +
           '\t' + defined_number(a.p_interaction) + '\t' + defined_number(a.p_joint) + '\t' +
           adjusted_fit_name(a.fit);
}

}  // namespace

std::string format_tsv_row(const std::string& first_name, const std::string& second_name, const TsvRow& row) {
    return tsv_name(first_name) + '\t' + tsv_name(second_name) + '\t' + tsv_number(row.k2) + '\t' + tsv_number(row.aic) + '\t' +
           (row.on_front ? '1' : '0') + '\t' + tsv_number(row.chi_square) + '\t' + tsv_number(row.p_value) + '\t' +
           (row.significant ? '1' : '0') + '\t' + facts_fields(row.facts) +
           (row.facts.adjusted ? adjusted_fields(*row.facts.adjusted) : std::string()) +
           (row.lists.empty() ? std::string() : '\t' + row.lists);
}

bool finish_tsv_table(const std::string& path, const std::vector<std::string>& locus_names,
                      const std::vector<TsvRow>& rows, AtomicOutput& output, bool adjusted, bool lists) {
    if (open_atomic_output(output, path, "tsv file")) {
        write_atomic_output(output, tsv_header(adjusted, lists) + '\n');
        // The indices of a row are used unchecked, so locus_names must have an entry for each of
        // them. A failed row ends the loop, and finish_atomic_output then decides the result.
        for (const TsvRow& row : rows)
            if (!write_atomic_output(output, format_tsv_row(locus_names[row.first], locus_names[row.second], row) +
                                                 '\n'))
                break;
        if (finish_atomic_output(output)) return true;
    }
    // Reached both when the output could not be opened and when it could not be finished.
    abandon_atomic_output(output);
    return false;
}

Failure write_tsv_table(const std::string& path, const std::vector<std::string>& locus_names,
                        const std::vector<TsvRow>& rows, bool adjusted, bool lists) {
    AtomicOutput output;
    if (finish_tsv_table(path, locus_names, rows, output, adjusted, lists) && place_atomic_output(output)) return std::nullopt;
    // When finish_tsv_table has failed, it has already abandoned this output, so
    // abandon_atomic_output must bear a second call and keep the failure that is returned next.
    abandon_atomic_output(output);
    return output.failure;
}
