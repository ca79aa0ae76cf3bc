#include "data/vcf_loader.h"

#include <fcntl.h>
#include <htslib/hts.h>
#include <htslib/hts_log.h>
#include <htslib/kseq.h>
#include <htslib/kstring.h>
#include <htslib/vcf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "data/phenotype_file.h"
#include "data/plink_loader.h"
#include "data/vcf_genotypes.h"

// htslib reads the three encodings alike: it detects plain text, BGZF or
// gzip, and BCF from the bytes, decompresses BGZF on its own threads, and
// checks records against the header. Text VCF is taken through htslib's line
// reader and record parser one line at a time, so that a refusal can name
// the line; BCF through its record reader, naming the record.
//
// The number of sites is not known before the end, so the planes are filled
// in blocks of loci and joined at the end: each block is freed as soon as it
// has been copied, and the joined planes are reserved (not written) up
// front, so the peak stays near the data set itself plus one block.

namespace {

constexpr size_t BLOCK_BYTES = size_t{4} << 20;
constexpr uint64_t MIB = uint64_t{1} << 20;

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

bool ends_with(const std::string& text, const char* ending) {
    const size_t n = std::strlen(ending);
    return text.size() >= n && text.compare(text.size() - n, n, ending) == 0;
}

struct HtsFile {
    htsFile* fp = nullptr;
    bcf_hdr_t* hdr = nullptr;
    bcf1_t* rec = nullptr;
    kstring_t line = {0, 0, nullptr};
    int32_t* gt = nullptr;
    int gt_capacity = 0;
    ~HtsFile() {
        std::free(gt);
        std::free(line.s);
        if (rec) bcf_destroy(rec);
        if (hdr) bcf_hdr_destroy(hdr);
        if (fp) hts_close(fp);
    }
};

// What htslib found wrong with a record it would not parse.
std::string record_fault(int errcode) {
    if (errcode & BCF_ERR_NCOLS) return "wrong number of columns";
    if (errcode & BCF_ERR_CHAR) return "invalid character";
    if (errcode & BCF_ERR_CTG_INVALID) return "invalid contig name";
    if (errcode & BCF_ERR_CTG_UNDEF) return "contig not defined in the header";
    if (errcode & BCF_ERR_TAG_INVALID) return "invalid INFO or FORMAT field";
    if (errcode & BCF_ERR_TAG_UNDEF) return "INFO or FORMAT field not defined in the header";
    if (errcode & BCF_ERR_LIMITS) return "a value beyond htslib's limits";
    return "htslib cannot parse it";
}

class VcfReader {
public:
    VcfReader(const std::string& path, int threads, uint64_t available, GenotypeData& data, VcfLeftOut& left_out,
              std::string& error)
        : path_(path), threads_(threads), available_(available), data_(data), left_out_(left_out), error_(error) {}

    bool run(const std::string& phenotypes_path);

private:
    bool open();
    bool read_header();
    bool read_text_header();
    bool choose_samples(const PhenotypeTable& phenotypes, const std::string& phenotypes_path);
    bool read_sites();
    // 1: a record in rec; 0: the end; -1: refused.
    int next_record();
    bool store_site();
    bool add_block();
    void assemble();

    bool fail(std::string message) {
        error_ = std::move(message);
        return false;
    }
    std::string malformed(const std::string& what) const {
        return "Malformed VCF file " + quoted(path_) + ": " + what;
    }
    // "line N" of a text file, "record N" of a BCF file.
    std::string where() const {
        return text_ ? "line " + std::to_string(header_lines_ + records_) : "record " + std::to_string(records_);
    }
    std::string sample_name(int index) const { return hts_.hdr->samples[index]; }

    const std::string& path_;
    int threads_;
    uint64_t available_;
    GenotypeData& data_;
    VcfLeftOut& left_out_;
    std::string& error_;

    HtsFile hts_;
    bool text_ = false;
    uint64_t header_lines_ = 0;
    uint64_t records_ = 0;

    std::vector<int> kept_;          // file indices of the kept samples
    std::vector<uint8_t> labels_;    // their classes
    std::vector<std::string> names_; // of the kept sites
    size_t words_ = 0;               // per plane
    size_t loci_per_block_ = 0;
    std::vector<std::vector<uint64_t>> blocks_;
    size_t loci_ = 0;
};

bool VcfReader::run(const std::string& phenotypes_path) {
    PhenotypeTable phenotypes;
    if (!read_phenotype_file(phenotypes_path, phenotypes, error_)) return false;
    if (!open() || !read_header() || !choose_samples(phenotypes, phenotypes_path)) return false;
    if (!read_sites()) return false;
    assemble();
    return true;
}

bool VcfReader::open() {
    // Only a regular file: a FIFO or a device would block or never end.
    const std::string cannot_open = "Cannot open the data file " + quoted(path_);
    struct stat st;
    if (::stat(path_.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return fail(cannot_open);
    hts_.fp = hts_open(path_.c_str(), "r");
    if (!hts_.fp) return fail(cannot_open);
    const htsFormat* format = hts_get_format(hts_.fp);
    if (format->category != variant_data || (format->format != vcf && format->format != bcf))
        return fail(malformed("not a VCF or BCF file"));
    text_ = format->format == vcf;
    if (format->compression == bgzf) {
        // A BGZF file cut at a block boundary reads as a shorter, sound one;
        // only its missing end-of-file block tells.
        const int eof = hts_check_EOF(hts_.fp);
        if (eof < 0) return fail("Cannot read the data file " + quoted(path_));
        if (eof == 0) return fail(malformed("truncated (the BGZF end-of-file block is missing)"));
    }
    if (threads_ > 0 && format->compression != no_compression && hts_set_threads(hts_.fp, threads_) != 0)
        return fail("Cannot read the data file " + quoted(path_) + " (no decompression threads)");
    hts_.rec = bcf_init();
    if (!hts_.rec) throw std::bad_alloc();
    return true;
}

bool VcfReader::read_header() {
    if (text_) return read_text_header();
    hts_.hdr = bcf_hdr_read(hts_.fp);
    if (!hts_.hdr) return fail(malformed("cannot read the BCF header"));
    return true;
}

// The header lines up to #CHROM, counted, so that records can be named by
// line; duplicate sample names are found here, where the line is known.
bool VcfReader::read_text_header() {
    kstring_t text = {0, 0, nullptr};
    struct Free {
        kstring_t& s;
        ~Free() { std::free(s.s); }
    } free_text{text};
    for (;;) {
        const int got = hts_getline(hts_.fp, KS_SEP_LINE, &hts_.line);
        if (got < -1) return fail(malformed("line " + std::to_string(header_lines_ + 1) + ": cannot be read"));
        if (got == -1) return fail(malformed("no #CHROM header line"));
        ++header_lines_;
        const char* s = hts_.line.s;
        if (hts_.line.l == 0 || s[0] != '#')
            return fail(malformed("line " + std::to_string(header_lines_) + ": a record before the #CHROM line"));
        kputsn(s, hts_.line.l, &text);
        kputc('\n', &text);
        if (std::strncmp(s, "#CHROM", 6) == 0) break;
    }
    // Sample names: the columns after FORMAT on the #CHROM line.
    {
        std::unordered_set<std::string> seen;
        const std::string chrom_line(hts_.line.s, hts_.line.l);
        size_t at = 0;
        for (int column = 0; at <= chrom_line.size(); ++column) {
            size_t end = chrom_line.find('\t', at);
            if (end == std::string::npos) end = chrom_line.size();
            if (column >= 9 && !seen.insert(chrom_line.substr(at, end - at)).second)
                return fail(malformed("line " + std::to_string(header_lines_) + ": sample " +
                                      quoted(chrom_line.substr(at, end - at)) + " occurs twice"));
            at = end + 1;
        }
    }
    hts_.hdr = bcf_hdr_init("r");
    if (!hts_.hdr) throw std::bad_alloc();
    if (bcf_hdr_parse(hts_.hdr, text.s) != 0) return fail(malformed("htslib cannot parse the header"));
    return true;
}

bool VcfReader::choose_samples(const PhenotypeTable& phenotypes, const std::string& phenotypes_path) {
    const int samples = bcf_hdr_nsamples(hts_.hdr);
    std::unordered_set<std::string> seen;
    for (int i = 0; i < samples; ++i) {
        const std::string name = sample_name(i);
        if (!seen.insert(name).second) return fail(malformed("sample " + quoted(name) + " occurs twice"));
        const auto found = phenotypes.find(name);
        if (found == phenotypes.end()) {
            ++left_out_.no_phenotype_line;
        } else if (found->second.label == PHENOTYPE_MISSING) {
            ++left_out_.missing_phenotype;
        } else {
            kept_.push_back(i);
            labels_.push_back(static_cast<uint8_t>(found->second.label));
        }
    }
    if (kept_.empty())
        return fail("No sample of the data file " + quoted(path_) + " has a case/control phenotype in " +
                    quoted(phenotypes_path) + " (" + std::to_string(left_out_.no_phenotype_line) +
                    " without a phenotype line, " + std::to_string(left_out_.missing_phenotype) +
                    " with a missing phenotype)");
    words_ = (kept_.size() + 63) / 64;
    loci_per_block_ = std::max<size_t>(1, BLOCK_BYTES / (2 * words_ * sizeof(uint64_t)));
    return true;
}

int VcfReader::next_record() {
    ++records_;
    int got;
    if (text_) {
        got = hts_getline(hts_.fp, KS_SEP_LINE, &hts_.line);
        if (got == -1) return 0;
        if (got < -1) {
            fail(malformed(where() + ": cannot be read (truncated or corrupt compressed data)"));
            return -1;
        }
        got = vcf_parse(&hts_.line, hts_.hdr, hts_.rec);
        if (got < 0) {
            fail(malformed(where() + ": " + record_fault(hts_.rec->errcode)));
            return -1;
        }
    } else {
        got = bcf_read(hts_.fp, hts_.hdr, hts_.rec);
        if (got == -1) return 0;
        if (got < -1) {
            fail(malformed(where() + ": " +
                           (hts_.rec->errcode ? record_fault(hts_.rec->errcode)
                                              : std::string("cannot be read (truncated or corrupt)"))));
            return -1;
        }
    }
    if (hts_.rec->errcode) {
        fail(malformed(where() + ": " + record_fault(hts_.rec->errcode)));
        return -1;
    }
    return 1;
}

bool VcfReader::read_sites() {
    for (;;) {
        const int got = next_record();
        if (got < 0) return false;
        if (got == 0) return true;
        if (!store_site()) return false;
    }
}

bool VcfReader::store_site() {
    bcf1_t* rec = hts_.rec;
    if (bcf_unpack(rec, BCF_UN_STR | BCF_UN_FMT) != 0) return fail(malformed(where() + ": htslib cannot unpack it"));
    if (rec->n_allele > 2) {
        ++left_out_.multiallelic;
        return true;
    }
    if (loci_ >= static_cast<size_t>(INT_MAX - 1))
        return fail(malformed(where() + ": more sites than the program can count"));
    if (loci_ == blocks_.size() * loci_per_block_ && !add_block()) return false;
    uint64_t* plane0 = blocks_.back().data() + (loci_ % loci_per_block_) * 2 * words_;
    uint64_t* plane1 = plane0 + words_;

    const int file_samples = bcf_hdr_nsamples(hts_.hdr);
    const int values = bcf_get_genotypes(hts_.hdr, rec, &hts_.gt, &hts_.gt_capacity);
    if (values <= 0 || file_samples == 0) {
        // No GT at this site: every call is missing.
        std::fill(plane0, plane0 + 2 * words_, 0);
    } else {
        const int ploidy = values / file_samples;
        const SiteVerdict verdict = encode_site_genotypes(hts_.gt, ploidy, kept_.data(), static_cast<int>(kept_.size()),
                                                          rec->n_allele - 1, plane0, plane1);
        if (verdict.calls == SiteCalls::NON_DIPLOID) {
            ++left_out_.non_diploid;
            return true;
        }
        if (verdict.calls == SiteCalls::UNKNOWN_ALLELE)
            return fail(malformed(where() + ": the GT of sample " + quoted(sample_name(verdict.sample)) +
                                  " names allele " + std::to_string(verdict.allele) + ", but the site has " +
                                  std::to_string(rec->n_allele - 1) +
                                  (rec->n_allele == 2 ? " ALT allele" : " ALT alleles")));
    }
    const char* id = rec->d.id;
    if (id && std::strcmp(id, ".") != 0) {
        names_.emplace_back(id);
    } else {
        std::string name = bcf_hdr_id2name(hts_.hdr, rec->rid);
        name += ':' + std::to_string(static_cast<long long>(rec->pos) + 1) + ':' + rec->d.allele[0] + ':' +
                (rec->n_allele > 1 ? rec->d.allele[1] : ".");
        names_.push_back(std::move(name));
    }
    ++loci_;
    return true;
}

// One more block of planes, when the data set with it still fits the memory
// that was available when loading began.
bool VcfReader::add_block() {
    const uint64_t block_bytes = loci_per_block_ * 2 * words_ * sizeof(uint64_t);
    const uint64_t need = (blocks_.size() + 1) * block_bytes + words_ * sizeof(uint64_t) + kept_.size() +
                          names_.size() * sizeof(std::string);
    if (need > available_)
        return fail("The data file " + quoted(path_) + " holds more than " + std::to_string(loci_) +
                    " loci of " + std::to_string(kept_.size()) + " samples, which need more than " +
                    std::to_string(need / MIB) + " MiB of memory; only " + std::to_string(available_ / MIB) +
                    " MiB are available");
    blocks_.emplace_back(loci_per_block_ * 2 * words_);
    return true;
}

void VcfReader::assemble() {
    const int samples = static_cast<int>(kept_.size());
    allocate_genotype_data(data_, 0, samples);
    data_.locus_count = static_cast<int>(loci_);
    data_.column_count = data_.locus_count + 1;
    std::vector<uint64_t>& planes = data_.planes;
    // Reserved, not written: the pages come as the blocks are copied in and
    // freed, so the two never take their full size at once.
    planes.reserve(loci_ * 2 * words_);
    const size_t per_block = loci_per_block_ * 2 * words_;
    for (size_t b = 0; b < blocks_.size(); ++b) {
        const size_t take = std::min(per_block, loci_ * 2 * words_ - b * per_block);
        planes.insert(planes.end(), blocks_[b].begin(), blocks_[b].begin() + static_cast<ptrdiff_t>(take));
        std::vector<uint64_t>().swap(blocks_[b]);
    }
    names_.emplace_back(PLINK_CLASS_COLUMN_NAME);
    data_.locus_names = std::move(names_);
    for (int s = 0; s < samples; ++s) set_class_label(data_, s, labels_[s]);
}

}  // namespace

bool is_vcf_path(const std::string& path) {
    return ends_with(path, ".vcf") || ends_with(path, ".vcf.gz") || ends_with(path, ".bcf");
}

bool parse_vcf(const std::string& path, const std::string& phenotypes_path, int threads, uint64_t available_bytes,
               GenotypeData& data, VcfLeftOut& left_out, std::string& error) {
    data = GenotypeData{};
    left_out = VcfLeftOut{};
    error.clear();
    // Every failure becomes the one line of `error`; htslib's own messages
    // would only repeat it less precisely on standard error.
    hts_set_log_level(HTS_LOG_OFF);
    VcfReader reader(path, threads, available_bytes, data, left_out, error);
    if (reader.run(phenotypes_path)) return true;
    release_genotype_data(data);
    left_out = VcfLeftOut{};
    return false;
}
