// epifront-reference: the literal oracle of a whole epifront run.
//
// This program performs the same run as epifront, from reading parameters.txt
// to the total-time line, but in the plainest possible way: one thread, every
// table materialised, every score recomputed from the raw sample rows, every
// sum in the order the method prescribes, no caching, no bit planes, no
// shortcuts. It is deliberately slow. Its only purpose is to be obviously
// right, so that the console transcript (elapsed time masked) and the results
// file of the fast engine can be compared with it byte for byte.
//
// It must stay independent of the engine: it includes nothing from src/ and
// links only Eigen and GSL. When in doubt, keep it literal rather than clever.

#include <Eigen/Dense>
#include <gsl/gsl_cdf.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const int32_t MISSING_GENOTYPE = 3;
const int64_t PROGRESS_INTERVAL = 50;
const int LINE_BUFFER_SIZE = 1000;  // one read of parameters.txt holds at most 999 characters

// ---------------------------------------------------------------------------
// Process-wide records
// ---------------------------------------------------------------------------

struct Parameters {
    int32_t dim_epi = 2;
    double alpha = 0.0;
    std::string infile;
    std::string outfile;
    std::string aic_missing;          // "", "keep" or "drop"
    bool aic_complete_cases = false;  // aic_missing drop
    std::string aic_nan;              // "", "keep" or "drop"
    std::string failed_fits;          // "", "keep" or "drop"
};

struct GenotypeData {
    int32_t sample_count = 0;
    int32_t locus_count = 0;
    int32_t column_count = 0;
    int32_t** genotypes = nullptr;       // sample_count rows of column_count values
    std::string* locus_names = nullptr;  // column_count names, kept whole
    int32_t class_totals[2] = {0, 0};
};

Parameters parameters;
GenotypeData genotype_data;

// ---------------------------------------------------------------------------
// Parameter file
// ---------------------------------------------------------------------------

bool is_digit(char ch) { return ch >= '0' && ch <= '9'; }

// fgets into a buffer of `size` bytes, except that a CR directly followed by
// LF is read as the LF alone, so that a CR LF file reads exactly like its LF
// twin (the same pieces, the same lengths).
bool read_piece(FILE* file, char* tmp, int size) {
    int stored = 0;
    while (stored < size - 1) {
        int ch = std::getc(file);
        if (ch == EOF) break;
        if (ch == '\r') {
            const int next = std::getc(file);
            if (next == '\n') ch = '\n';
            else if (next != EOF) std::ungetc(next, file);
        }
        tmp[stored++] = static_cast<char>(ch);
        if (ch == '\n') break;
    }
    if (stored == 0) return false;
    tmp[stored] = '\0';
    return true;
}

// Integer from the first digit at or after `pos`; digits only, saturating at
// INT_MAX. No digit gives 0.
int32_t read_integer_value(const std::string& str, size_t pos) {
    size_t i = pos;
    while (i < str.size() && !is_digit(str[i])) ++i;
    int64_t value = 0;
    while (i < str.size() && is_digit(str[i])) {
        value = value * 10 + (str[i] - '0');
        if (value > INT_MAX) value = INT_MAX;
        ++i;
    }
    return static_cast<int32_t>(value);
}

// Decimal floating-point number from the first digit at or after `pos`:
// digits, an optional point and fraction, an optional exponent. No digit
// gives 0.0.
double read_double_value(const std::string& str, size_t pos) {
    size_t i = pos;
    while (i < str.size() && !is_digit(str[i])) ++i;
    const size_t begin = i;
    while (i < str.size() && is_digit(str[i])) ++i;
    if (i < str.size() && str[i] == '.') {
        ++i;
        while (i < str.size() && is_digit(str[i])) ++i;
    }
    if (i > begin && i < str.size() && (str[i] == 'e' || str[i] == 'E')) {
        size_t j = i + 1;
        if (j < str.size() && (str[j] == '+' || str[j] == '-')) ++j;
        if (j < str.size() && is_digit(str[j])) {
            while (j < str.size() && is_digit(str[j])) ++j;
            i = j;
        }
    }
    const std::string text = str.substr(begin, i - begin);
    if (text.empty()) return 0.0;
    return std::strtod(text.c_str(), nullptr);
}

// Path from `pos`: skip blanks and tabs; the value is the first other
// character, whatever it is, and everything after it up to the next blank,
// tab, double quote or line feed; an opening double quote is dropped.
std::string read_path_value(const std::string& str, size_t pos) {
    size_t i = pos;
    while (i < str.size() && (str[i] == ' ' || str[i] == '\t')) ++i;
    // The line feed ends the line, so a key with nothing after it gives an
    // empty path rather than a path made of the line feed.
    if (i >= str.size() || str[i] == '\n') return std::string();
    const size_t begin = i;
    size_t end = i + 1;
    while (end < str.size() && str[end] != ' ' && str[end] != '\t' && str[end] != '"' &&
           str[end] != '\n')
        ++end;
    std::string value = str.substr(begin, end - begin);
    if (value[0] == '"') value.erase(0, 1);
    return value;
}

void read_parameters(const char* path) {
    FILE* file = std::fopen(path, "r");
    if (file == nullptr) {
        std::printf("Cannot open the parameter file \"%s\"\n", path);
        std::fflush(stdout);
        return;
    }
    char tmp[LINE_BUFFER_SIZE];
    while (read_piece(file, tmp, LINE_BUFFER_SIZE)) {
        const std::string str(tmp);  // C text: stops at a NUL byte
        if (std::strncmp(str.c_str(), "dim_epi", 7) == 0) {
            parameters.dim_epi = read_integer_value(str, 7);
        } else if (std::strncmp(str.c_str(), "outfile", 7) == 0) {
            parameters.outfile = read_path_value(str, 7);
        } else if (std::strncmp(str.c_str(), "threads", 7) == 0) {
            // A thread count for the engine; the oracle has one thread.
        }
        if (std::strncmp(str.c_str(), "aic_missing", 11) == 0) {
            parameters.aic_missing = read_path_value(str, 11);
        }
        // A whole word: "aic_nan" not followed by a letter or an underscore.
        if (std::strncmp(str.c_str(), "aic_nan", 7) == 0 &&
            !(str.size() > 7 && (std::isalpha(static_cast<unsigned char>(str[7])) || str[7] == '_'))) {
            parameters.aic_nan = read_path_value(str, 7);
        }
        if (std::strncmp(str.c_str(), "failed_fits", 11) == 0 &&
            !(str.size() > 11 && (std::isalpha(static_cast<unsigned char>(str[11])) || str[11] == '_'))) {
            parameters.failed_fits = read_path_value(str, 11);
        }
        // The table for programs is the engine's; the oracle writes the
        // results file only.
        if (std::strncmp(str.c_str(), "infile", 6) == 0) {
            parameters.infile = read_path_value(str, 6);
        }
        if (std::strncmp(str.c_str(), "alpha", 5) == 0) {
            parameters.alpha = read_double_value(str, 5);
        }
    }
    std::fclose(file);
}

// The results file can be written without touching an existing file first:
// its folder exists and is writable, and an existing file is writable.
bool results_file_writable(const std::string& path) {
    if (path.empty()) return false;
    const size_t slash = path.rfind('/');
    std::string folder;
    if (slash == std::string::npos) folder = ".";
    else if (slash == 0) folder = "/";
    else folder = path.substr(0, slash);
    if (access(folder.c_str(), W_OK) != 0) return false;
    if (access(path.c_str(), F_OK) == 0 && access(path.c_str(), W_OK) != 0) return false;
    return true;
}

// ---------------------------------------------------------------------------
// Genotype data
// ---------------------------------------------------------------------------

void strip_carriage_return(std::string& line) {
    if (!line.empty() && line[line.size() - 1] == '\r') line.erase(line.size() - 1);
}

// Every field counts, an empty one too: m commas give m + 1 fields.
std::vector<std::string> split_at_commas(const std::string& line) {
    std::vector<std::string> fields;
    std::string word;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == ',') {
            fields.push_back(word);
            word.clear();
        } else {
            word += line[i];
        }
    }
    fields.push_back(word);
    return fields;
}

void load_genotype_data(const std::string& path) {
    std::cout << "-------------Reading data-------------" << std::endl;

    // Counting pass.
    std::ifstream file(path);
    if (!file.is_open()) {
        std::cout << "Cannot open the data file \"" << path << "\"" << std::endl;
        std::exit(1);
    }
    std::string line;
    if (std::getline(file, line)) {
        strip_carriage_return(line);
        genotype_data.column_count = static_cast<int32_t>(split_at_commas(line).size());
    } else {
        genotype_data.column_count = 1;  // no header line: read as an empty one
    }
    genotype_data.locus_count = genotype_data.column_count - 1;
    int32_t lines_read = 0;
    int32_t last_nonempty = 0;  // empty lines at the very end are not samples
    while (std::getline(file, line)) {
        strip_carriage_return(line);
        ++lines_read;
        if (!line.empty()) last_nonempty = lines_read;
    }
    genotype_data.sample_count = last_nonempty;
    file.close();

    // Allocation.
    genotype_data.locus_names = new std::string[genotype_data.column_count];
    genotype_data.genotypes = new int32_t*[genotype_data.sample_count];
    for (int32_t s = 0; s < genotype_data.sample_count; ++s) {
        genotype_data.genotypes[s] = new int32_t[genotype_data.column_count];
        for (int32_t c = 0; c < genotype_data.column_count; ++c) genotype_data.genotypes[s][c] = 0;
    }
    genotype_data.class_totals[0] = 0;
    genotype_data.class_totals[1] = 0;

    // Filling pass.
    std::ifstream again(path);
    if (std::getline(again, line)) {
        strip_carriage_return(line);
        const std::vector<std::string> names = split_at_commas(line);
        for (int32_t c = 0; c < genotype_data.column_count; ++c) genotype_data.locus_names[c] = names[c];
    }
    for (int32_t s = 0; s < genotype_data.sample_count && std::getline(again, line); ++s) {
        strip_carriage_return(line);
        const std::vector<std::string> words = split_at_commas(line);
        for (size_t c = 0; c < words.size() && c < static_cast<size_t>(genotype_data.column_count); ++c) {
            const std::string& word = words[c];
            std::istringstream int_iss(word);
            int32_t temp = 0;
            int_iss >> temp;
            genotype_data.genotypes[s][c] = temp;
            if (static_cast<int32_t>(c) == genotype_data.column_count - 1 && (temp == 0 || temp == 1))
                genotype_data.class_totals[temp] += 1;
        }
    }
    again.close();

    std::cout << std::endl;
    std::cout << "-------Reading data completed!--------" << std::endl;
    std::cout << "Number of loci: " << genotype_data.locus_count << std::endl;
    std::cout << "Number of samples: " << genotype_data.sample_count << std::endl;
}

void release_genotype_data() {
    delete[] genotype_data.locus_names;
    genotype_data.locus_names = nullptr;
    for (int32_t s = 0; s < genotype_data.sample_count; ++s) delete[] genotype_data.genotypes[s];
    delete[] genotype_data.genotypes;
    genotype_data.genotypes = nullptr;
}

// ---------------------------------------------------------------------------
// Contingency table
// ---------------------------------------------------------------------------

struct ContingencyTable {
    int32_t cell_count = 0;
    double* class_counts[2] = {nullptr, nullptr};
    double* cell_totals = nullptr;
};

ContingencyTable build_contingency_table(const int32_t* combination, int32_t k) {
    ContingencyTable table;
    table.cell_count = static_cast<int32_t>(std::pow(3.0, k));
    table.class_counts[0] = new double[table.cell_count];
    table.class_counts[1] = new double[table.cell_count];
    table.cell_totals = new double[table.cell_count];
    for (int32_t i = 0; i < table.cell_count; ++i) {
        table.class_counts[0][i] = 0.0;
        table.class_counts[1][i] = 0.0;
        table.cell_totals[i] = 0.0;
    }
    for (int32_t s = 0; s < genotype_data.sample_count; ++s) {
        const int32_t* row = genotype_data.genotypes[s];
        int32_t cell_index = 0;
        bool complete = true;
        bool in_range = true;
        for (int32_t j = 0; j < k; ++j) {
            const int32_t g = row[combination[j]];
            if (g == MISSING_GENOTYPE) {
                complete = false;
                break;
            }
            if (g < 0 || g > 2) in_range = false;  // malformed data: never counted
            cell_index += g * static_cast<int32_t>(std::pow(3.0, k - 1 - j));
        }
        if (!complete || !in_range) continue;
        const int32_t label = row[genotype_data.column_count - 1];
        if (label != 0 && label != 1) continue;
        table.class_counts[label][cell_index] += 1.0;
        table.cell_totals[cell_index] += 1.0;
    }
    return table;
}

void release_contingency_table(ContingencyTable& table) {
    delete[] table.class_counts[0];
    delete[] table.class_counts[1];
    delete[] table.cell_totals;
}

// ---------------------------------------------------------------------------
// K2 score
// ---------------------------------------------------------------------------

double log_factorial(double n) {
    if (n < 0) {
        std::cout << "Illegal n, n should be a non-negative number." << std::endl;
        return 0.0;
    }
    if (n == 0) return 0.0;
    double sum = 0.0;
    for (double b = 1.0; b < n + 1.0; b += 1.0) sum = std::log(b) + sum;
    return sum;
}

double k2_score(const int32_t* combination, int32_t k) {
    ContingencyTable table = build_contingency_table(combination, k);
    double sum = 0.0;
    for (int32_t i = 0; i < table.cell_count; ++i) {
        const double x = table.class_counts[0][i];
        const double y = table.class_counts[1][i];
        const double n = table.cell_totals[i];
        sum = ((log_factorial(x) + sum) + log_factorial(y)) - log_factorial(n + 1.0);
    }
    const double result = std::fabs(sum);
    release_contingency_table(table);
    return result;
}

// ---------------------------------------------------------------------------
// Logistic-regression AIC
// ---------------------------------------------------------------------------

// Whether each pair's fit failed, for failed_fits drop: the design's columns
// dependent on the rows fitted (a rank below 4), or the passes ended without
// the change falling to the threshold (the pass limit, or a change that is
// not a number), or an AIC that is not a number. Separated classes have no
// maximum: their coefficients run off by about one a pass, so they end on
// the pass limit.
bool last_fit_failed = false;

double aic_score(const int32_t* combination, int32_t dim_epi) {
    int32_t n = genotype_data.sample_count;
    const int32_t q = dim_epi + 2;  // theta_size
    const int32_t class_column = genotype_data.column_count - 1;

    Eigen::MatrixXd xtwx(q, q);
    int32_t** x = new int32_t*[n];
    int32_t* y = new int32_t[n];
    double* theta = new double[q];
    double* eta = new double[n];
    double* p = new double[n];
    double* w = new double[n];
    double* z = new double[n];
    double* e = new double[q];

    // With complete cases only the samples called at both loci are rows of
    // the model, in sample order; n counts them.
    int32_t rows = 0;
    for (int32_t s = 0; s < genotype_data.sample_count; ++s) {
        const int32_t* row = genotype_data.genotypes[s];
        const int32_t g1 = row[combination[0]];
        const int32_t g2 = row[combination[1]];
        if (parameters.aic_complete_cases && (g1 == MISSING_GENOTYPE || g2 == MISSING_GENOTYPE)) continue;
        x[rows] = new int32_t[q];
        x[rows][0] = 1;
        x[rows][1] = g1;
        x[rows][2] = g2;
        x[rows][3] = g1 * g2;
        y[rows] = row[class_column];
        rows += 1;
    }
    n = rows;
    for (int32_t j = 0; j < q; ++j) theta[j] = 0.0;
    double change = 1.0;
    double coefficient_sum = 0.0;
    int32_t pass = 0;

    while (change > 0.001 && pass < 30) {
        const double previous_sum = coefficient_sum;
        for (int32_t s = 0; s < n; ++s) {
            eta[s] = 0.0;
            for (int32_t j = 0; j < q; ++j) eta[s] = static_cast<double>(x[s][j]) * theta[j] + eta[s];
            p[s] = std::exp(eta[s]) / (std::exp(eta[s]) + 1);
            w[s] = (1 - p[s]) * p[s];
            z[s] = (w[s] * eta[s] + static_cast<double>(y[s])) - p[s];
        }
        xtwx.setZero();
        for (int32_t r = 0; r < q; ++r)
            for (int32_t c = 0; c < q; ++c)
                for (int32_t s = 0; s < n; ++s)
                    xtwx(r, c) = (static_cast<double>(x[s][r]) * w[s]) * static_cast<double>(x[s][c]) + xtwx(r, c);
        xtwx = xtwx.inverse();
        for (int32_t r = 0; r < q; ++r) {
            e[r] = 0.0;
            for (int32_t s = 0; s < n; ++s) e[r] = static_cast<double>(x[s][r]) * z[s] + e[r];
        }
        for (int32_t r = 0; r < q; ++r) {
            theta[r] = 0.0;
            for (int32_t c = 0; c < q; ++c) theta[r] = xtwx(r, c) * e[c] + theta[r];
        }
        coefficient_sum = 0.0;
        for (int32_t r = 0; r < q; ++r) coefficient_sum = std::fabs(theta[r]) + coefficient_sum;
        change = std::fabs(coefficient_sum - previous_sum);
        pass += 1;
    }

    double deviance = 0.0;
    for (int32_t s = 0; s < n; ++s) {
        const int32_t other = 1 - y[s];
        const double d = std::fabs(static_cast<double>(other) - p[s]);
        deviance = std::log(d) * (-2.0) + deviance;
    }
    const double result = static_cast<double>(2 * q) + deviance;
    {
        Eigen::MatrixXd design(n, q);
        for (int32_t s = 0; s < n; ++s)
            for (int32_t j = 0; j < q; ++j) design(s, j) = static_cast<double>(x[s][j]);
        const bool full_rank = n >= q && Eigen::FullPivLU<Eigen::MatrixXd>(design).rank() == q;
        last_fit_failed = !full_rank || !(change <= 0.001) || std::isnan(result);
    }

    for (int32_t s = 0; s < n; ++s) delete[] x[s];
    delete[] x;
    delete[] y;
    delete[] theta;
    delete[] eta;
    delete[] p;
    delete[] w;
    delete[] z;
    delete[] e;
    return result;
}

// ---------------------------------------------------------------------------
// Chi-square test
// ---------------------------------------------------------------------------

double chi_square_score(const int32_t* combination, int32_t k) {
    ContingencyTable table = build_contingency_table(combination, k);
    double statistic = 0;
    for (int32_t i = 0; i < table.cell_count; ++i) {
        const double t = table.cell_totals[i];
        const double o0 = table.class_counts[0][i];
        const double o1 = table.class_counts[1][i];
        const double e0 = static_cast<double>(genotype_data.class_totals[0]) * t /
                          static_cast<double>(genotype_data.sample_count);
        const double e1 = static_cast<double>(genotype_data.class_totals[1]) * t /
                          static_cast<double>(genotype_data.sample_count);
        // The square is the exact product: std::pow(d, 2) is folded into d * d
        // by an optimising compiler but not without optimisation.
        if (e0 != 0) statistic = statistic + ((e0 - o0) * (e0 - o0)) / e0;
        if (e1 != 0) statistic = statistic + ((e1 - o1) * (e1 - o1)) / e1;
    }
    release_contingency_table(table);
    return statistic;
}

double chi_square_p_value(double statistic, int32_t dim_epi) {
    const double degrees_of_freedom = std::pow(3.0, dim_epi) - 1;
    return 1 - gsl_cdf_chisq_P(statistic, degrees_of_freedom);
}

// ---------------------------------------------------------------------------
// Locus combinations
// ---------------------------------------------------------------------------

int64_t binomial_coefficient(int64_t n, int64_t k) {
    int64_t b = 1;
    int64_t c = 1;
    for (int64_t i = 1; i <= k; ++i) {
        c = c * i;
        b = b * (n - i + 1);
    }
    return b / c;
}

void enumerate_combinations(int32_t n, int32_t k, int32_t** table) {
    if (k == n) {
        for (int32_t t = 0; t < k; ++t) table[0][t] = t;
        return;
    }
    if (k > n) return;
    int32_t* a = new int32_t[k];
    for (int32_t t = 0; t < k; ++t) a[t] = t;
    int32_t m = n - 1;
    int32_t p = k - 1;
    int64_t r = 0;
    for (;;) {
        bool complete = false;
        while (a[p] == m) {
            m -= 1;
            p -= 1;
            if (p == -1) {
                complete = true;
                break;
            }
        }
        if (complete) break;
        if (p < k - 1) {
            a[p] += 1;
            for (int32_t t = p + 1; t <= k - 1; ++t) a[t] = a[t - 1] + 1;
            m = n - 1;
            p = k - 1;
        }
        while (a[k - 1] < n) {
            for (int32_t t = 0; t < k; ++t) table[r][t] = a[t];
            r += 1;
            a[k - 1] += 1;
        }
        a[k - 1] -= 1;
    }
    delete[] a;
}

// ---------------------------------------------------------------------------
// Scoring pass
// ---------------------------------------------------------------------------

std::vector<char> fit_failed;

void scoring_pass(int32_t** combinations, double** objectives, int64_t count, int32_t dim_epi) {
    fit_failed.assign(static_cast<size_t>(count), 0);
    std::cout << std::endl;
    std::cout << "Computing K2 score and AIC score..." << std::endl;
    for (int64_t i = 0; i < count; ++i) {
        if ((i + 1) % PROGRESS_INTERVAL == 0)
            std::cout << i + 1 << "th/ " << count << " combinations;" << std::endl;
        objectives[i][0] = k2_score(combinations[i], dim_epi);
        objectives[i][1] = aic_score(combinations[i], dim_epi);
        fit_failed[i] = last_fit_failed;
    }
}

// ---------------------------------------------------------------------------
// Nondominated sorting
// ---------------------------------------------------------------------------

bool dominates(double** objectives, int64_t j, int64_t i) {
    const double k2_j = objectives[j][0], aic_j = objectives[j][1];
    const double k2_i = objectives[i][0], aic_i = objectives[i][1];
    if (k2_j < k2_i && aic_j < aic_i) return true;
    if (k2_j == k2_i && aic_j < aic_i) return true;
    if (k2_j < k2_i && aic_j == aic_i) return true;
    if (k2_j == k2_i && aic_j == aic_i && j < i) return true;
    return false;
}

int64_t* nondominated_sort(double** objectives, int64_t count, int64_t& out_count) {
    int64_t* list = new int64_t[count];
    for (int64_t i = 0; i < count; ++i) {
        bool dominated = false;
        for (int64_t j = 0; j < count; ++j) {
            if (dominates(objectives, j, i)) {
                dominated = true;
                break;
            }
        }
        if (!dominated) {
            list[out_count] = i;
            out_count += 1;
        }
    }
    return list;
}

// ---------------------------------------------------------------------------
// Results file
// ---------------------------------------------------------------------------

std::ofstream result;

void open_results_file(const std::string& outfile) { result.open(outfile); }

// A name is padded to its column of 10; one of 10 characters or more is
// written whole and followed by one blank, so that it cannot run into the
// next field.
void write_name(const std::string& name) {
    if (name.size() >= 10) result << name << ' ';
    else result << std::left << std::setw(10) << name;
}

void write_row(const std::string& first, const std::string& second, double third, double fourth) {
    write_name(first);
    write_name(second);
    result << std::left << std::setw(20) << third << std::setw(20) << fourth << std::endl;
}

void write_nondominated_table(const int64_t* list, int64_t local_num, int32_t** combinations,
                              double** objectives) {
    result << "The nondominated results:" << std::endl;
    result << std::left << std::setw(10) << "Loci 1" << std::setw(10) << "Loci 2" << std::setw(20)
           << "K2 score" << std::setw(20) << "AIC score" << std::endl;
    for (int64_t k = 0; k < local_num; ++k) {
        const int64_t i = list[k];
        write_row(genotype_data.locus_names[combinations[i][0]], genotype_data.locus_names[combinations[i][1]],
                  objectives[i][0], objectives[i][1]);
    }
}

void write_final_table_head() {
    result << std::endl;
    result << "The final results:" << std::endl;
    result << std::left << std::setw(10) << "Loci 1" << std::setw(10) << "Loci 2" << std::setw(20)
           << "Chi-square score" << std::setw(20) << "Pvalue" << std::endl;
}

void write_final_row(const std::string& first, const std::string& second, double statistic, double p_value) {
    write_row(first, second, statistic, p_value);
}

// ---------------------------------------------------------------------------
// Post-processing screen
// ---------------------------------------------------------------------------

int32_t** post_processing_screen(const int64_t* list, int64_t local_num, int32_t** combinations,
                                 int32_t* locus_union, double bonferroni_threshold, int64_t& pair_count) {
    const int32_t dim_epi = parameters.dim_epi;

    // Gather.
    const int64_t gathered_length = static_cast<int64_t>(dim_epi) * local_num;
    int32_t* gathered = new int32_t[gathered_length];
    int64_t filled = 0;
    for (int64_t k = 0; k < local_num; ++k)
        for (int32_t t = 0; t < dim_epi; ++t) gathered[filled++] = combinations[list[k]][t];

    // Insertion sort.
    for (int64_t pos = 1; pos < gathered_length; ++pos) {
        const int32_t value = gathered[pos];
        int64_t hole = pos;
        while (hole > 0 && gathered[hole - 1] > value) {
            gathered[hole] = gathered[hole - 1];
            hole -= 1;
        }
        gathered[hole] = value;
    }

    // Union walk.
    int32_t u = 0;
    int64_t at = 0;
    while (at < gathered_length) {
        const int32_t value = gathered[at];
        locus_union[u] = value;
        u += 1;
        at += 1;
        while (at < gathered_length && gathered[at] == value) at += 1;
    }
    delete[] gathered;

    // Pair table and visit.
    pair_count = binomial_coefficient(u, dim_epi);
    int32_t** pairs = new int32_t*[pair_count];
    for (int64_t t = 0; t < pair_count; ++t) pairs[t] = new int32_t[dim_epi];
    int64_t t = 0;
    for (int32_t i = 0; i <= u - 2; ++i) {
        for (int32_t j = i + 1; j <= u - 1; ++j) {
            pairs[t][0] = locus_union[i];
            pairs[t][1] = locus_union[j];
            const double statistic = chi_square_score(pairs[t], dim_epi);
            const double p_value = chi_square_p_value(statistic, dim_epi);
            if (bonferroni_threshold > p_value)
                write_final_row(genotype_data.locus_names[pairs[t][0]], genotype_data.locus_names[pairs[t][1]],
                                statistic, p_value);
            t += 1;
        }
    }
    return pairs;
}

// ---------------------------------------------------------------------------
// Clock
// ---------------------------------------------------------------------------

int64_t clock_milliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// With --every-pair FILE, the scores of every pair are written to FILE as
// well, one line each in combination order: the two locus indices, the K2
// score, the AIC, the chi-square statistic and its p-value, the numbers in
// 17 significant digits, which read back exactly. Tests that need the
// oracle's verdict on a subset of the pairs (a pair space) select and screen
// from it themselves.
void write_every_pair(const std::string& path, int32_t** combinations, double** objectives, int64_t count) {
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (!out) return;
    for (int64_t i = 0; i < count; ++i) {
        const double statistic = chi_square_score(combinations[i], 2);
        std::fprintf(out, "%d %d %.17g %.17g %.17g %.17g\n", combinations[i][0], combinations[i][1], objectives[i][0],
                     objectives[i][1], statistic, chi_square_p_value(statistic, 2));
    }
    std::fclose(out);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string every_pair_path =
        argc == 3 && std::string(argv[1]) == "--every-pair" ? std::string(argv[2]) : std::string();
    const int64_t start = clock_milliseconds();

    read_parameters("parameters.txt");
    std::cout << "--------Initializing parameters--------" << std::endl;
    std::cout << "Dimension of epistatic iteraction: " << parameters.dim_epi << std::endl;
    std::cout << "P-value after Bonferroni correction: " << parameters.alpha << std::endl;
    std::cout << "Input file path: " << parameters.infile << std::endl;
    std::cout << "Output file path: " << parameters.outfile << std::endl;

    if (parameters.dim_epi != 2) {
        std::cout << std::endl;
        std::cout << "Sorry...this version is only for 2-loci epistasis" << std::endl;
        return 0;
    }

    if (parameters.aic_missing == "drop") {
        parameters.aic_complete_cases = true;
    } else if (!parameters.aic_missing.empty() && parameters.aic_missing != "keep") {
        std::cout << "Unknown aic_missing value \"" << parameters.aic_missing
                  << "\" in parameters.txt: write aic_missing keep or aic_missing drop" << std::endl;
        return 1;
    }

    if (!results_file_writable(parameters.outfile)) {
        std::cout << "Cannot write the results file \"" << parameters.outfile << "\"" << std::endl;
        return 1;
    }

    load_genotype_data(parameters.infile);

    // Set-up and scoring pass.
    const int32_t dim_epi = parameters.dim_epi;
    const int64_t count = binomial_coefficient(genotype_data.locus_count, dim_epi);
    const double bonferroni_threshold = parameters.alpha / static_cast<double>(count);
    int32_t* locus_union = new int32_t[genotype_data.locus_count];
    double** objectives = new double*[count];
    for (int64_t i = 0; i < count; ++i) objectives[i] = new double[2];
    int32_t** combinations = new int32_t*[count];
    for (int64_t i = 0; i < count; ++i) combinations[i] = new int32_t[dim_epi];
    enumerate_combinations(genotype_data.locus_count, dim_epi, combinations);
    scoring_pass(combinations, objectives, count, dim_epi);
    if (!every_pair_path.empty()) write_every_pair(every_pair_path, combinations, objectives, count);

    // aic_nan drop: the pairs whose AIC is not a number are removed from the
    // tables before the selection, the others keep their order. The
    // Bonferroni divisor stays the number of all pairs.
    // failed_fits drop removes the pairs whose fit failed in the same way.
    int64_t selected = count;
    if (parameters.aic_nan == "drop" || parameters.failed_fits == "drop") {
        selected = 0;
        for (int64_t i = 0; i < count; ++i) {
            if (std::isnan(objectives[i][1])) continue;
            if (parameters.failed_fits == "drop" && fit_failed[static_cast<size_t>(i)]) continue;
            std::swap(objectives[selected], objectives[i]);
            std::swap(combinations[selected], combinations[i]);
            selected += 1;
        }
    }

    // Nondominated selection.
    std::cout << "Nondominated sorting..." << std::endl;
    int64_t local_num = 0;
    int64_t* nondominated = nondominated_sort(objectives, selected, local_num);

    // First table.
    open_results_file(parameters.outfile);
    write_nondominated_table(nondominated, local_num, combinations, objectives);

    // Post-processing.
    std::cout << "Post processing..." << std::endl;
    write_final_table_head();
    int64_t pair_count = 0;
    int32_t** pairs =
        post_processing_screen(nondominated, local_num, combinations, locus_union, bonferroni_threshold, pair_count);

    // Release.
    for (int64_t i = 0; i < count; ++i) delete[] combinations[i];
    delete[] combinations;
    for (int64_t i = 0; i < count; ++i) delete[] objectives[i];
    delete[] objectives;
    for (int64_t t = 0; t < pair_count; ++t) delete[] pairs[t];
    delete[] pairs;
    delete[] locus_union;
    delete[] nondominated;
    release_genotype_data();

    const int64_t end = clock_milliseconds();
    const double elapsed = static_cast<double>(end - start) / 1000.0;
    std::cout << std::endl;
    std::cout << "The total time: " << elapsed << " seconds" << std::endl;
    result.close();
    return 0;
}
