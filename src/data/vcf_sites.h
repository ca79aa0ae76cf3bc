#pragma once
// One VCF record at a time, as the VCF reader (data/vcf_loader.h) parses
// it on its threads: htslib's parse of the record, then its calls into the
// record's two bit planes, and what the record is: a stored site, a site
// that is left out, or a fault.

#include <htslib/kstring.h>
#include <htslib/vcf.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data/vcf_dosages.h"

// One thread's htslib state: its own copy of the header, since parsing a
// record whose contig the header lacks adds the contig to the header.
struct SiteParser {
    bcf_hdr_t* hdr = nullptr;
    bcf1_t* rec = nullptr;
    kstring_t line = {0, 0, nullptr};
    int32_t* gt = nullptr;
    int gt_capacity = 0;
    float* dosages = nullptr;  // DS or GP, with the dosage setting
    int dosage_capacity = 0;

    // Without a header to copy (the record reader of BCF uses the file's
    // own), `hdr` stays null.
    explicit SiteParser(const bcf_hdr_t* header_to_copy = nullptr);
    ~SiteParser();
    SiteParser(const SiteParser&) = delete;
    SiteParser& operator=(const SiteParser&) = delete;
};

struct SiteResult {
    enum class Kind { stored, multiallelic, non_diploid, failed } kind = Kind::failed;
    std::string text;  // stored: the locus name; failed: what is wrong
    std::string chromosome;  // stored: CHROM
    int64_t position = -1;   // stored: POS
    int64_t dosages = 0;      // stored from dosages: the kept samples' dosages that were not missing
    int64_t set_missing = 0;  // of them, those the hard-call threshold made missing calls
    // stored, on X or Y: bit k set when kept sample k's call is a single
    // allele, which tells a male; empty when there is none.
    std::vector<uint64_t> haploid;
};

// The samples of the file that the data set keeps, and the field their
// calls come from.
struct Samples {
    std::vector<int> kept;  // file indices of the kept samples
    int in_file = 0;
    size_t words = 0;       // per plane
    const char* const* names = nullptr;
    DosageRule dosage;      // field none: calls from GT
};

// What htslib found wrong with a record it would not read, from the record's
// error bits.
std::string record_fault(int errcode);

// Classifies a record that `hdr` parsed and stores its calls in the two
// planes at `planes` (2 x words).
SiteResult classify_site(const bcf_hdr_t* hdr, bcf1_t* rec, const Samples& samples, SiteParser& parser,
                         uint64_t* planes);

// Consecutive text lines of the file, parsed by one thread.
struct Batch {
    std::string text;           // the lines, each ended by a zero byte
    std::vector<size_t> starts;
    uint64_t first_line = 0;    // line number of the first
    bool read_failed = false;   // the line after the last could not be read
    std::vector<SiteResult> results;
    std::vector<uint64_t> planes;

    void clear() {
        text.clear();
        starts.clear();
        read_failed = false;
    }
    size_t lines() const { return starts.size(); }
};

// Parses every line of the batch with `parser` into its result and planes;
// `simple_path` lets the calls of the common form bypass htslib's parse of
// them (vcf_sites.cpp), with the same results.
void parse_batch(Batch& batch, const Samples& samples, SiteParser& parser, bool simple_path);
