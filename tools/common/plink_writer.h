#pragma once
// Writes genotype tables as PLINK 1 binary filesets (and as the program's CSV
// table), so that tests and benchmarks can feed the same data through both
// readers. Written from the PLINK 1 format alone, independently of the
// program's loader: one byte holds four samples, the first sample in the two
// lowest bits, and per sample 00 = homozygous A1, 01 = missing,
// 10 = heterozygous, 11 = homozygous A2.

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

struct GenotypeTable {
    std::vector<std::string> names;          // one per locus
    std::string class_name = "class";        // the CSV's last header field
    std::vector<std::vector<int>> codes;     // codes[sample][locus], 0..3
    std::vector<int> classes;                // class label per sample, 0 or 1
    int locus_count() const { return static_cast<int>(names.size()); }
    int sample_count() const { return static_cast<int>(classes.size()); }
};

// The .bed 2-bit value of a genotype code (copies of A1; 3 = missing).
inline unsigned plink_pair_of_code(int code) {
    switch (code) {
        case 2: return 0u;  // 00 hom A1
        case 3: return 1u;  // 01 missing
        case 1: return 2u;  // 10 het
        case 0: return 3u;  // 11 hom A2
    }
    throw std::invalid_argument("genotype code out of range: " + std::to_string(code));
}

// Streams a SNP-major .bed: the magic bytes, the mode byte, then one block of
// ceil(samples / 4) bytes per locus. `padding` (0..3) fills the pairs past the
// last sample of each block; PLINK writes 0 there, a reader must ignore it.
inline void write_plink_bed(const std::string& path, int loci, int samples,
                            const std::function<int(int locus, int sample)>& code, unsigned padding = 0) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const char header[3] = {0x6c, 0x1b, 0x01};
    out.write(header, 3);
    const int block_bytes = (samples + 3) / 4;
    std::string block(static_cast<size_t>(block_bytes), '\0');
    for (int locus = 0; locus < loci; ++locus) {
        for (int b = 0; b < block_bytes; ++b) {
            unsigned byte = 0;
            for (int k = 0; k < 4; ++k) {
                const int sample = 4 * b + k;
                const unsigned pair = sample < samples ? plink_pair_of_code(code(locus, sample)) : (padding & 3u);
                byte |= pair << (2 * k);
            }
            block[static_cast<size_t>(b)] = static_cast<char>(byte);
        }
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    if (!out) throw std::runtime_error("cannot write " + path);
}

inline std::string plink_bim_text(const std::vector<std::string>& names) {
    std::string text;
    for (size_t i = 0; i < names.size(); ++i)
        text += "1\t" + names[i] + "\t0\t" + std::to_string(1000 * (i + 1)) + "\tA\tG\n";
    return text;
}

inline std::string plink_fam_text(const std::vector<int>& classes) {
    std::string text;
    for (size_t s = 0; s < classes.size(); ++s) {
        const std::string id = std::to_string(s + 1);
        text += "fam" + id + " ind" + id + " 0 0 0 " + std::to_string(classes[s] + 1) + "\n";
    }
    return text;
}

inline void write_text_file(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path);
}

// Writes prefix.bed, prefix.bim and prefix.fam.
inline void write_plink_fileset(const std::string& prefix, const GenotypeTable& table, unsigned padding = 0) {
    write_plink_bed(prefix + ".bed", table.locus_count(), table.sample_count(),
                    [&](int locus, int sample) { return table.codes[sample][locus]; }, padding);
    write_text_file(prefix + ".bim", plink_bim_text(table.names));
    write_text_file(prefix + ".fam", plink_fam_text(table.classes));
}

inline std::string genotype_csv_text(const GenotypeTable& table) {
    std::string text;
    for (const std::string& name : table.names) text += name + ",";
    text += table.class_name + "\n";
    for (int s = 0; s < table.sample_count(); ++s) {
        for (int code : table.codes[s]) text += std::to_string(code) + ",";
        text += std::to_string(table.classes[s]) + "\n";
    }
    return text;
}

// Reads a well-formed CSV table such as epifront-generate writes (LF line
// ends, plain integers); throws on anything else.
inline GenotypeTable parse_simple_genotype_csv(const std::string& csv) {
    GenotypeTable table;
    std::istringstream in(csv);
    std::string line;
    if (!std::getline(in, line)) throw std::invalid_argument("empty CSV");
    std::vector<std::string> header;
    std::stringstream fields(line);
    for (std::string field; std::getline(fields, field, ',');) header.push_back(field);
    if (header.empty()) throw std::invalid_argument("empty CSV header");
    table.class_name = header.back();
    header.pop_back();
    table.names = header;
    while (std::getline(in, line)) {
        std::vector<int> row;
        std::stringstream values(line);
        for (std::string field; std::getline(values, field, ',');) row.push_back(std::stoi(field));
        if (row.size() != header.size() + 1) throw std::invalid_argument("CSV row of the wrong width: " + line);
        table.classes.push_back(row.back());
        row.pop_back();
        table.codes.push_back(row);
    }
    return table;
}

// The table that a text .ped holds, with each genotype counted against the A1
// that a .bim (of the same variants, in the same order) names: the code of a
// sample at a variant is how many of its two alleles equal that A1, and
// "0 0" is a missing call. Column 6 of the .ped is the phenotype, 1 or 2.
inline GenotypeTable table_from_ped(const std::string& ped_text, const std::string& bim_text) {
    const auto split = [](const std::string& text) {
        std::vector<std::vector<std::string>> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            lines.emplace_back();
            for (std::string word; words >> word;) lines.back().push_back(word);
        }
        return lines;
    };
    const auto bim = split(bim_text);
    GenotypeTable table;
    for (const auto& variant : bim) table.names.push_back(variant.at(1));
    for (const auto& sample : split(ped_text)) {
        if (sample.size() != 6 + 2 * bim.size()) throw std::invalid_argument(".ped line of the wrong width");
        table.classes.push_back(std::stoi(sample[5]) - 1);
        std::vector<int> codes;
        for (size_t v = 0; v < bim.size(); ++v) {
            const std::string& a = sample[6 + 2 * v];
            const std::string& b = sample[7 + 2 * v];
            const std::string& a1 = bim[v].at(4);
            codes.push_back(a == "0" ? 3 : (a == a1) + (b == a1));
        }
        table.codes.push_back(codes);
    }
    return table;
}
