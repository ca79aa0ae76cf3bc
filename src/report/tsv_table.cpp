#include "report/tsv_table.h"

#include <cmath>
#include <cstdio>

#include "base/atomic_output.h"

std::string tsv_header() { return "locus1\tlocus2\tk2\taic\ton_front\tchisq\tp\tsignificant"; }

std::string tsv_number(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    // 17 significant digits identify every double.
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::string tsv_name(const std::string& name) {
    if (name.find_first_of("\"\t\r\n") == std::string::npos) return name;
    std::string quoted = "\"";
    for (const char ch : name) {
        if (ch == '"') quoted += '"';
        quoted += ch;
    }
    return quoted + '"';
}

std::string format_tsv_row(const std::string& first_name, const std::string& second_name, const TsvRow& row) {
    return tsv_name(first_name) + '\t' + tsv_name(second_name) + '\t' + tsv_number(row.k2) + '\t' + tsv_number(row.aic) + '\t' +
           (row.on_front ? '1' : '0') + '\t' + tsv_number(row.chi_square) + '\t' + tsv_number(row.p_value) + '\t' +
           (row.significant ? '1' : '0');
}

bool write_tsv_table(const std::string& path, const std::vector<std::string>& locus_names,
                     const std::vector<TsvRow>& rows, std::string& error) {
    AtomicOutput output;
    if (open_atomic_output(output, path, "tsv file")) {
        write_atomic_output(output, tsv_header() + '\n');
        for (const TsvRow& row : rows)
            if (!write_atomic_output(output, format_tsv_row(locus_names[row.first], locus_names[row.second], row) +
                                                 '\n'))
                break;
        if (commit_atomic_output(output)) return true;
    }
    abandon_atomic_output(output);
    error = output.error;
    return false;
}
