#include "data/vcf_loader.h"

#include <htslib/bgzf.h>
#include <htslib/hfile.h>
#include <htslib/hts.h>
#include <htslib/hts_log.h>
#include <htslib/kseq.h>
#include <htslib/kstring.h>
#include <htslib/vcf.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "base/parallel_for.h"
#include "base/regular_file.h"
#include "base/text.h"
#include "base/thread_room.h"
#include "data/phenotype_file.h"
#include "data/plink_loader.h"
#include "data/vcf_sites.h"

// htslib reads the three encodings alike: it detects plain text, BGZF or
// gzip, and BCF from the bytes, decompresses BGZF on its own threads, and
// checks records against the header. Text VCF is taken through htslib's line
// reader and record parser one line at a time, so that a refusal can name
// the line, and the lines are parsed on several threads in file order; BCF
// goes through its record reader, naming the record.
//
// The number of sites is not known before the end, so the planes are filled
// in blocks of loci and joined at the end: each block is freed as soon as it
// has been copied, and the joined planes are reserved (not written) up
// front, so the peak stays near the data set itself plus one block.

namespace {

constexpr size_t BLOCK_BYTES = size_t{4} << 20;
constexpr uint64_t MIB = uint64_t{1} << 20;
// A batch of text lines parsed by one thread: enough lines to make the
// thread's start worth it, few enough bytes that a round of batches (two
// rounds are in memory: one parsed, one read) stays a small buffer.
constexpr size_t BATCH_BYTES = size_t{1} << 20;
constexpr size_t BATCH_LINES = 256;
constexpr int MAX_PARSERS = 8;
constexpr int MAX_DECOMPRESSION_THREADS = 4;
// Address space for the reading and parsing beside decompression threads,
// and for each thread with its blocks in flight (under a limit only).
constexpr uint64_t DECOMPRESSION_RESERVE = uint64_t{48} << 20;
constexpr uint64_t DECOMPRESSION_THREAD_ROOM = uint64_t{8} << 20;
// Decompressed text taken from htslib at once.
constexpr size_t READ_PIECE = size_t{1} << 20;

class VcfReader {
public:
    VcfReader(const std::string& path, const VcfReadSettings& settings, GenotypeData& data, VcfLeftOut& left_out,
              Failure& failure)
        : path_(path), threads_(std::max(1, settings.threads)), available_(settings.available_bytes),
          simple_path_(settings.simple_call_path && settings.dosage.field == DosageField::none),
          data_(data), left_out_(left_out), failure_(failure), coding_(settings.phenotype_coding) {
        samples_.dosage = settings.dosage;
    }
    ~VcfReader() {
        std::free(line_.s);
        if (hdr_) bcf_hdr_destroy(hdr_);
        if (fp_) hts_close(fp_);
    }

    bool run(const std::string& phenotypes_path);

private:
    bool open();
    bool read_header();
    bool read_text_header();
    std::string format_fields() const;
    bool has_genotype_field();
    bool has_dosage_field();
    bool choose_samples(const PhenotypeTable& phenotypes, const std::string& phenotypes_path);
    bool read_text_sites();
    bool read_bcf_sites();
    void read_batch(Batch& batch);
    bool refill();
    bool commit(const SiteResult& result, const uint64_t* planes, const std::string& where);
    bool add_block();
    void assemble();

    // A file that is not what a VCF or BCF file holds, unless said otherwise.
    bool fail(std::string message, ErrorKind kind = ErrorKind::malformed_input) {
        failure_ = Error{kind, std::move(message)};
        return false;
    }
    bool cannot_read() { return fail("Cannot read the data file " + quoted(path_), ErrorKind::io); }
    std::string malformed(const std::string& what) const {
        return "Malformed VCF file " + quoted(path_) + ": " + what;
    }
    // A corrupt or cut compressed block does not always make the line reader
    // fail: it may hand out the part of a line before the fault, or end as at
    // the end of the file. The decompressor's error state tells. Blocks are
    // decompressed ahead of the reader on other threads, so the fault is not
    // tied to a line, and none is named.
    bool decompression_failed() const { return fp_->is_bgzf && fp_->fp.bgzf->errcode != 0; }
    bool read_failure() {
        return decompression_failed() ? fail(malformed("truncated or corrupt compressed data")) : cannot_read();
    }

    const std::string& path_;
    int threads_;
    uint64_t available_;
    bool simple_path_;
    GenotypeData& data_;
    VcfLeftOut& left_out_;
    Failure& failure_;

    htsFile* fp_ = nullptr;
    bcf_hdr_t* hdr_ = nullptr;
    kstring_t line_ = {0, 0, nullptr};
    bool text_ = false;
    bool at_end_ = false;
    uint64_t lines_read_ = 0;
    std::string pending_;  // decompressed text after the header, from pending_at_ on not yet split
    size_t pending_at_ = 0;
    bool source_done_ = false;

    Samples samples_;
    std::vector<uint8_t> labels_;     // classes of the kept samples
    std::vector<Sex> sexes_;          // of the kept samples, as the phenotype file or their calls tell
    PhenotypeCoding coding_ = PhenotypeCoding::one_two;
    std::vector<std::string> names_;  // of the kept sites
    std::vector<std::string> chromosomes_;
    std::vector<int64_t> positions_;
    size_t loci_per_block_ = 0;
    std::vector<std::vector<uint64_t>> blocks_;
    size_t loci_ = 0;
};

bool VcfReader::run(const std::string& phenotypes_path) {
    PhenotypeTable phenotypes;
    failure_ = read_phenotype_file(phenotypes_path, phenotypes, coding_);
    if (failure_) return false;
    if (!open() || !read_header() || !choose_samples(phenotypes, phenotypes_path) ||
        !(samples_.dosage.field == DosageField::none ? has_genotype_field() : has_dosage_field()))
        return false;
    if (!(text_ ? read_text_sites() : read_bcf_sites())) return false;
    assemble();
    return true;
}

bool VcfReader::open() {
    // Only a regular file: a FIFO or a device would block or never end.
    const std::string cannot_open = "Cannot open the data file " + quoted(path_);
    RegularFile file;
    if (file.open(path_) != RegularFile::Outcome::opened) return fail(cannot_open, ErrorKind::io);
    // htslib refuses to open what it cannot tell the format of; bytes that
    // are no text say why.
    char head[4096];
    const ssize_t head_bytes = ::pread(file.fd(), head, sizeof head, 0);
    const bool binary = head_bytes > 0 && std::memchr(head, '\0', static_cast<size_t>(head_bytes));
    hFILE* handle = hdopen(file.fd(), "r");
    if (!handle) return fail(cannot_open, ErrorKind::io);
    file.release();
    fp_ = hts_hopen(handle, path_.c_str(), "r");
    if (!fp_) {
        hclose_abruptly(handle);
        return fail(malformed(binary ? "not a text file, nor BGZF or gzip-compressed VCF, nor BCF" : "not a VCF or BCF file"));
    }
    const htsFormat* format = hts_get_format(fp_);
    if (format->category != variant_data || (format->format != vcf && format->format != bcf))
        return fail(malformed(format->compression == no_compression
                                  ? "not a VCF or BCF file"
                                  : "not a VCF or BCF file, or its compressed data is truncated or corrupt"));
    text_ = format->format == vcf;
    if (format->compression == bgzf) {
        // A BGZF file cut at a block boundary reads as a shorter, sound one;
        // only its missing end-of-file block tells.
        const int eof = hts_check_EOF(fp_);
        if (eof < 0) return cannot_read();
        if (eof == 0) return fail(malformed("truncated (the BGZF end-of-file block is missing)"));
    }
    // Decompression keeps pace with the parsers on a few threads. htslib
    // does not check that its reader thread starts, and waits for it for
    // ever when it does not, so the threads (its pool and the reader) are
    // tried first; with fewer, fewer are asked for, and with none the
    // blocks are decompressed on this thread.
    if (format->compression == bgzf && threads_ > 1) {
        // Under an address-space limit, htslib's blocks in flight must fit
        // as well: when they cannot be had it hands out wrong text, not an
        // error, so each thread is given room for them first.
        const int wanted = std::min(threads_, MAX_DECOMPRESSION_THREADS);
        const uint64_t headroom = address_space_headroom();
        const int room = headroom == UINT64_MAX ? wanted
                         : headroom <= DECOMPRESSION_RESERVE ? 0
                                                             : static_cast<int>(std::min<uint64_t>(
                                                                   wanted, (headroom - DECOMPRESSION_RESERVE) /
                                                                               DECOMPRESSION_THREAD_ROOM));
        const int pool = std::min(room, startable_threads(wanted + 2) - 2);
        if (pool < wanted) note_thread_shortfall(wanted, std::max(pool, 0));
        if (pool >= 1 && hts_set_threads(fp_, pool) != 0) note_thread_shortfall(wanted, 0);
        else if (pool >= 1) note_threads_at_once(pool + 1);
    }
    return true;
}

bool VcfReader::read_header() {
    if (text_) return read_text_header();
    hdr_ = bcf_hdr_read(fp_);
    if (decompression_failed()) return read_failure();
    if (!hdr_) return fail(malformed("htslib cannot parse the header"));
    return true;
}

// The FORMAT fields that the header defines, in its order: "GT, DS".
std::string VcfReader::format_fields() const {
    std::string fields;
    for (int i = 0; i < hdr_->nhrec; ++i) {
        bcf_hrec_t* record = hdr_->hrec[i];
        if (record->type != BCF_HL_FMT) continue;
        const int id = bcf_hrec_find_key(record, "ID");
        if (id >= 0) fields += (fields.empty() ? "" : ", ") + std::string(record->vals[id]);
    }
    return fields;
}

// Without the dosage setting, calls are read from GT alone. A file whose
// header defines FORMAT fields but not GT (imputed dosages, DS or GP only)
// would load with every call missing and give a front that means nothing,
// so it is refused with the fields that it has, and the setting that reads
// its dosages. A header that defines none is left to the records, whose
// fields it then cannot define either.
bool VcfReader::has_genotype_field() {
    const int gt = bcf_hdr_id2int(hdr_, BCF_DT_ID, "GT");
    if (bcf_hdr_idinfo_exists(hdr_, BCF_HL_FMT, gt)) return true;
    const std::string fields = format_fields();
    if (fields.empty()) return true;
    auto defines = [&](const char* name) {
        const int id = bcf_hdr_id2int(hdr_, BCF_DT_ID, name);
        return bcf_hdr_idinfo_exists(hdr_, BCF_HL_FMT, id) != 0;
    };
    const char* dosage = defines("DS") ? "DS" : defines("GP") ? "GP" : nullptr;
    const std::string hint = dosage ? std::string("add the setting dosage ") + dosage + ", or the flag --dosage " +
                                          dosage + ", to make hard calls from the dosages"
                                    : "epifront reads hard calls from GT, or from DS or GP dosages with the setting "
                                      "dosage";
    return fail("The data file " + quoted(path_) + " has no GT field, so no genotype calls: its FORMAT fields are " +
                    fields + " (" + hint + ")",
                ErrorKind::inconsistent_input);
}

// With the dosage setting, its field must be defined, and as floats: htslib
// reads a field as the header declares it.
bool VcfReader::has_dosage_field() {
    const char* name = dosage_field_name(samples_.dosage.field);
    const int id = bcf_hdr_id2int(hdr_, BCF_DT_ID, name);
    if (!bcf_hdr_idinfo_exists(hdr_, BCF_HL_FMT, id)) {
        const std::string fields = format_fields();
        return fail("The data file " + quoted(path_) + " has no " + name + " field, which the setting dosage " +
                        name + " reads: " +
                        (fields.empty() ? std::string("its header defines no FORMAT field")
                                        : "its FORMAT fields are " + fields),
                    ErrorKind::inconsistent_input);
    }
    if (bcf_hdr_id2type(hdr_, BCF_HL_FMT, id) != BCF_HT_REAL)
        return fail("The " + std::string(name) + " field of the data file " + quoted(path_) +
                        " is not declared Type=Float, so it holds no dosages",
                    ErrorKind::inconsistent_input);
    return true;
}

// The header lines up to #CHROM, counted, so that records can be named by
// line; duplicate sample names are found here, where the line is known.
bool VcfReader::read_text_header() {
    std::string text;
    for (;;) {
        const int got = hts_getline(fp_, KS_SEP_LINE, &line_);
        if (got < -1 || decompression_failed()) return read_failure();
        if (got == -1) return fail(malformed("no #CHROM header line"));
        ++lines_read_;
        const std::string_view line(line_.s, line_.l);
        if (line.empty() || line[0] != '#')
            return fail(malformed("line " + std::to_string(lines_read_) + ": a record before the #CHROM line"));
        text.append(line);
        text += '\n';
        if (line.substr(0, 6) == "#CHROM") break;
    }
    const std::string chrom_line(line_.s, line_.l);
    std::unordered_set<std::string> seen;
    size_t at = 0;
    for (int column = 0; at <= chrom_line.size(); ++column) {
        size_t end = chrom_line.find('\t', at);
        if (end == std::string::npos) end = chrom_line.size();
        if (column >= 9 && !seen.insert(chrom_line.substr(at, end - at)).second)
            return fail(malformed("line " + std::to_string(lines_read_) + ": sample " +
                                  quoted(chrom_line.substr(at, end - at)) + " occurs twice"));
        at = end + 1;
    }
    hdr_ = bcf_hdr_init("r");
    if (!hdr_) throw std::bad_alloc();
    if (bcf_hdr_parse(hdr_, text.data()) != 0) return fail(malformed("htslib cannot parse the header"));
    return true;
}

bool VcfReader::choose_samples(const PhenotypeTable& phenotypes, const std::string& phenotypes_path) {
    samples_.in_file = bcf_hdr_nsamples(hdr_);
    samples_.names = hdr_->samples;
    std::unordered_set<std::string> seen;
    for (int i = 0; i < samples_.in_file; ++i) {
        const std::string name = hdr_->samples[i];
        if (!seen.insert(name).second)
            return fail(malformed("sample " + quoted(name) + " occurs twice"), ErrorKind::inconsistent_input);
        const auto found = phenotypes.find(name);
        if (found == phenotypes.end()) {
            ++left_out_.no_phenotype_line;
        } else if (found->second.label == PHENOTYPE_MISSING) {
            ++left_out_.missing_phenotype;
        } else {
            samples_.kept.push_back(i);
            labels_.push_back(static_cast<uint8_t>(found->second.label));
            sexes_.push_back(found->second.sex);
        }
    }
    if (samples_.kept.empty())
        return fail("No sample of the data file " + quoted(path_) + " has a case/control phenotype in " +
                    quoted(phenotypes_path) + " (" + std::to_string(left_out_.no_phenotype_line) +
                    " without a phenotype line, " + std::to_string(left_out_.missing_phenotype) +
                    " with a missing phenotype)",
                    ErrorKind::inconsistent_input);
    // Controls alone beside missing phenotypes is how a file coded 0/1, as
    // other tools write it, reads here (0 missing, 1 control): a run on it
    // would compare nothing and say nothing.
    const bool zero_one = coding_ == PhenotypeCoding::zero_one;
    const size_t cases = static_cast<size_t>(std::count(labels_.begin(), labels_.end(), uint8_t{1}));
    if (cases == 0 && left_out_.missing_phenotype > 0 && !zero_one)
        return fail("The phenotype file " + quoted(phenotypes_path) + " makes every one of the " +
                        std::to_string(labels_.size()) + " samples with a phenotype a control (1), none a case (2), " +
                        "and " + std::to_string(left_out_.missing_phenotype) +
                        " missing (0, -9 or NA), as a file coded 0 (control) and 1 (case) reads; write 1 for a "
                        "control and 2 for a case, or set pheno_coding 01",
                    ErrorKind::inconsistent_input);
    samples_.words = (samples_.kept.size() + 63) / 64;
    loci_per_block_ = std::max<size_t>(1, BLOCK_BYTES / (2 * samples_.words * sizeof(uint64_t)));
    return true;
}

// The records' lines are split here rather than by htslib's line reader,
// which looks for the line end a byte at a time on the one thread that
// reads: the decompressed text is taken in large pieces and cut with memchr.
// A line ends at LF, a CR before it dropped, as htslib's reader has it; the
// last line may lack its LF.
void VcfReader::read_batch(Batch& batch) {
    batch.clear();
    batch.first_line = lines_read_ + 1;
    while (!at_end_ && batch.lines() < BATCH_LINES && batch.text.size() < BATCH_BYTES) {
        const char* begin = pending_.data() + pending_at_;
        const size_t available = pending_.size() - pending_at_;
        const char* end = static_cast<const char*>(std::memchr(begin, '\n', available));
        if (!end) {
            if (!source_done_) {
                batch.read_failed = !refill();
                if (batch.read_failed) at_end_ = true;
                continue;
            }
            at_end_ = true;
            if (available == 0) break;
            end = begin + available;
        }
        size_t length = static_cast<size_t>(end - begin);
        pending_at_ += length + (end < pending_.data() + pending_.size() ? 1 : 0);
        if (length > 0 && begin[length - 1] == '\r') --length;
        ++lines_read_;
        batch.starts.push_back(batch.text.size());
        batch.text.append(begin, length);
        batch.text += '\0';
    }
}

// Keeps the text not yet split and appends the next piece of the file; false
// when it cannot be read.
bool VcfReader::refill() {
    pending_.erase(0, pending_at_);
    pending_at_ = 0;
    const size_t kept = pending_.size();
    pending_.resize(kept + READ_PIECE);
    // htslib reads plain text through its file layer, compressed text
    // through BGZF (which reads gzip as well).
    const ssize_t got = hts_get_format(fp_)->compression == no_compression
                            ? hread(fp_->fp.hfile, &pending_[kept], READ_PIECE)
                            : bgzf_read(fp_->fp.bgzf, &pending_[kept], READ_PIECE);
    pending_.resize(kept + static_cast<size_t>(std::max<ssize_t>(got, 0)));
    if (got < 0 || decompression_failed()) return false;
    if (got == 0) source_done_ = true;
    return true;
}

// Text lines in rounds of one batch per parser: while the parsers work on a
// round, this thread reads the next; results are taken in file order, so the
// first faulty line is the one reported, whatever the timing.
bool VcfReader::read_text_sites() {
    const int parsers = std::min(threads_, MAX_PARSERS);
    note_threads_at_once(parsers);
    std::vector<std::unique_ptr<SiteParser>> state;
    for (int t = 0; t < parsers; ++t) state.push_back(std::make_unique<SiteParser>(hdr_));
    std::vector<Batch> current(parsers), next(parsers);
    auto read_round = [&](std::vector<Batch>& round) {
        for (Batch& batch : round) read_batch(batch);
    };
    read_round(current);
    for (;;) {
        if (current[0].lines() == 0 && !current[0].read_failed) return true;
        // A task per batch of the round, each with its own parser, and one
        // that reads the next round; the first failure of any comes back here.
        parallel_for(parsers + 1, parsers + 1, [&](int, int64_t task) {
            if (task == parsers) read_round(next);
            else parse_batch(current[task], samples_, *state[task], simple_path_);
        });
        const size_t row = 2 * samples_.words;
        for (const Batch& batch : current) {
            for (size_t i = 0; i < batch.lines(); ++i)
                if (!commit(batch.results[i], batch.planes.data() + i * row,
                            "line " + std::to_string(batch.first_line + i)))
                    return false;
            if (batch.read_failed) return read_failure();
        }
        std::swap(current, next);
    }
}

bool VcfReader::read_bcf_sites() {
    SiteParser parser;
    std::vector<uint64_t> planes(2 * samples_.words);
    for (uint64_t record = 1;; ++record) {
        const int got = bcf_read(fp_, hdr_, parser.rec);
        const std::string where = "record " + std::to_string(record);
        if (decompression_failed()) return read_failure();
        // htslib checks a BCF record's references into the header: a contig
        // or field that the header lacks is the header's fault.
        const int contig = BCF_ERR_CTG_INVALID | BCF_ERR_CTG_UNDEF, field = BCF_ERR_TAG_INVALID | BCF_ERR_TAG_UNDEF;
        if (got < -1 && (parser.rec->errcode & (contig | field)))
            return fail(malformed("a header problem: " + where + " names a " +
                                  (parser.rec->errcode & contig ? "contig" : "FORMAT, INFO or FILTER field") +
                                  " that the header does not define"));
        if (got < -1 && parser.rec->errcode != 0) return fail(malformed(where + ": " + record_fault(parser.rec->errcode)));
        if (got < -1) return read_failure();
        if (got == -1) return true;
        if (!commit(classify_site(hdr_, parser.rec, samples_, parser, planes.data()), planes.data(), where))
            return false;
    }
}

bool VcfReader::commit(const SiteResult& result, const uint64_t* planes, const std::string& where) {
    switch (result.kind) {
        case SiteResult::Kind::failed:
            return fail(malformed(where + ": " + result.text));
        case SiteResult::Kind::multiallelic:
            ++left_out_.multiallelic;
            return true;
        case SiteResult::Kind::non_diploid:
            ++left_out_.non_diploid;
            return true;
        case SiteResult::Kind::stored:
            break;
    }
    left_out_.dosages += result.dosages;
    left_out_.beyond_hard_call_threshold += result.set_missing;
    // A single allele on X or Y is a male's call; the sex column, where it
    // says female, wins, as PLINK's --update-sex would.
    for (size_t k = 0; k < result.haploid.size() * 64 && k < sexes_.size(); ++k)
        if ((result.haploid[k >> 6] >> (k & 63) & 1) && sexes_[k] == Sex::unknown) sexes_[k] = Sex::male;
    if (loci_ >= static_cast<size_t>(INT_MAX - 1))
        return fail(malformed(where + ": more sites than the program can count"), ErrorKind::inconsistent_input);
    if (loci_ == blocks_.size() * loci_per_block_ && !add_block()) return false;
    const size_t row = 2 * samples_.words;
    std::copy(planes, planes + row, blocks_.back().data() + (loci_ % loci_per_block_) * row);
    names_.push_back(result.text);
    chromosomes_.push_back(result.chromosome);
    positions_.push_back(result.position);
    ++loci_;
    return true;
}

// One more block of planes, when the data set with it still fits the memory
// that was available when loading began.
bool VcfReader::add_block() {
    const uint64_t block_bytes = loci_per_block_ * 2 * samples_.words * sizeof(uint64_t);
    const uint64_t need = (blocks_.size() + 1) * block_bytes + samples_.words * sizeof(uint64_t) +
                          samples_.kept.size() + names_.size() * (2 * sizeof(std::string) + sizeof(int64_t));
    if (need > available_)
        return fail("The data file " + quoted(path_) + " holds more than " + std::to_string(loci_) + " loci of " +
                    std::to_string(samples_.kept.size()) + " samples, which need more than " +
                    std::to_string(need / MIB) + " MiB of memory; only " + std::to_string(available_ / MIB) +
                    " MiB are available",
                    ErrorKind::out_of_memory);
    blocks_.emplace_back(loci_per_block_ * 2 * samples_.words);
    return true;
}

void VcfReader::assemble() {
    const int samples = static_cast<int>(samples_.kept.size());
    const size_t row = 2 * samples_.words;
    allocate_genotype_data(data_, 0, samples);
    data_.locus_count = static_cast<int>(loci_);
    data_.column_count = data_.locus_count + 1;
    std::vector<uint64_t>& planes = data_.planes;
    // Reserved, not written: the pages come as the blocks are copied in and
    // freed, so the two never take their full size at once.
    planes.reserve(loci_ * row);
    const size_t per_block = loci_per_block_ * row;
    for (size_t b = 0; b < blocks_.size(); ++b) {
        const size_t take = std::min(per_block, loci_ * row - b * per_block);
        planes.insert(planes.end(), blocks_[b].begin(), blocks_[b].begin() + static_cast<ptrdiff_t>(take));
        std::vector<uint64_t>().swap(blocks_[b]);
    }
    names_.emplace_back(PLINK_CLASS_COLUMN_NAME);
    data_.locus_names = std::move(names_);
    data_.locus_chromosomes = std::move(chromosomes_);
    data_.locus_positions = std::move(positions_);
    data_.sample_family_ids.assign(samples_.kept.size(), std::string());
    for (const int kept : samples_.kept) data_.sample_ids.emplace_back(samples_.names[kept]);
    for (int s = 0; s < samples; ++s) {
        set_class_label(data_, s, labels_[s]);
        if (sexes_[s] == Sex::male) set_male(data_, s);
    }
}

}  // namespace

bool is_vcf_path(const std::string& path) {
    return ends_with_ignoring_case(path, ".vcf") || ends_with_ignoring_case(path, ".vcf.gz") ||
           ends_with_ignoring_case(path, ".bcf");
}

Failure parse_vcf(const std::string& path, const std::string& phenotypes_path, const VcfReadSettings& settings,
                  GenotypeData& data, VcfLeftOut& left_out) {
    data = GenotypeData{};
    left_out = VcfLeftOut{};
    // Every failure becomes the one line of the Error; htslib's own messages
    // would only repeat it less precisely on standard error.
    hts_set_log_level(HTS_LOG_OFF);
    Failure failure;
    VcfReader reader(path, settings, data, left_out, failure);
    if (reader.run(phenotypes_path)) return std::nullopt;
    release_genotype_data(data);
    left_out = VcfLeftOut{};
    return failure;
}
