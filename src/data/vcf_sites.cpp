#include "data/vcf_sites.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/text.h"
#include "data/chromosome_kind.h"
#include "data/locus_name_check.h"
#include "data/vcf_dosage_sites.h"
#include "data/vcf_genotypes.h"

SiteParser::SiteParser(const bcf_hdr_t* header_to_copy)
    : hdr(header_to_copy ? bcf_hdr_dup(header_to_copy) : nullptr), rec(bcf_init()) {
    if ((header_to_copy && !hdr) || !rec) throw std::bad_alloc();
}

SiteParser::~SiteParser() {
    std::free(gt);
    std::free(dosages);
    std::free(line.s);
    if (rec) bcf_destroy(rec);
    if (hdr) bcf_hdr_destroy(hdr);
}

std::string record_fault(int errcode) {
    if (errcode & BCF_ERR_NCOLS) return "wrong number of columns";
    if (errcode & BCF_ERR_CHAR) return "invalid character";
    if (errcode & BCF_ERR_CTG_INVALID) return "invalid contig name";
    if (errcode & BCF_ERR_CTG_UNDEF) return "contig not defined in the header";
    if (errcode & BCF_ERR_TAG_INVALID) return "invalid INFO or FORMAT field";
    if (errcode & BCF_ERR_TAG_UNDEF) return "INFO or FORMAT field not defined in the header";
    if (errcode & BCF_ERR_LIMITS) return "a value beyond htslib's limits";
    return "a field that htslib cannot parse";
}

namespace {

// The ID, or CHROM:POS:REF:ALT when the ID is '.'; the record's strings must
// be unpacked.
std::string locus_name(const bcf_hdr_t* hdr, const bcf1_t* rec) {
    const char* id = rec->d.id;
    if (id && std::strcmp(id, ".") != 0) return id;
    return std::string(bcf_hdr_id2name(hdr, rec->rid)) + ':' + std::to_string(static_cast<long long>(rec->pos) + 1) +
           ':' + rec->d.allele[0] + ':' + (rec->n_allele > 1 ? rec->d.allele[1] : ".");
}

// A stored site: its name, or failed when its position or its name cannot
// be kept.
void store_site(const bcf_hdr_t* hdr, const bcf1_t* rec, SiteResult& result) {
    if (rec->pos < 0) {
        result.kind = SiteResult::Kind::failed;
        result.text = "POS below 1 (positions count from 1)";
        return;
    }
    const std::string name = locus_name(hdr, rec);
    const std::string problem = locus_name_problem(name);
    if (!problem.empty()) {
        result.kind = SiteResult::Kind::failed;
        result.text = "the site's name " + quoted(printable_name(name)) + " " + problem + "; " + LOCUS_NAME_RULE;
        return;
    }
    result.kind = SiteResult::Kind::stored;
    result.text = name;
    result.chromosome = bcf_seqname_safe(hdr, rec);
    result.position = static_cast<int64_t>(rec->pos) + 1;
}

}  // namespace

SiteResult classify_site(const bcf_hdr_t* hdr, bcf1_t* rec, const Samples& samples, SiteParser& parser,
                         uint64_t* planes) {
    SiteResult result;
    // A record without sample columns in a file with samples parses, but
    // htslib refuses to write it back; its calls are not missing, they are
    // not there.
    if (static_cast<int>(rec->n_sample) != samples.in_file) {
        result.text = "wrong number of columns";
        return result;
    }
    if (bcf_unpack(rec, BCF_UN_STR | BCF_UN_FMT) != 0) {
        result.text = "htslib cannot unpack it";
        return result;
    }
    if (rec->n_allele > 2) {
        result.kind = SiteResult::Kind::multiallelic;
        return result;
    }
    if (samples.dosage.field != DosageField::none) {
        if (read_site_dosages(hdr, rec, samples, parser, planes, result)) store_site(hdr, rec, result);
        return result;
    }
    const int values = bcf_get_genotypes(hdr, rec, &parser.gt, &parser.gt_capacity);
    if (values <= 0 || samples.in_file == 0) {
        // No GT at this site: every call is missing.
        std::fill(planes, planes + 2 * samples.words, 0);
    } else {
        // On X, Y and MT a call may be a single allele (a male's X and Y,
        // everyone's MT, as bcftools +fixploidy writes them); elsewhere it
        // is no call this program reads.
        const ChromosomeKind kind = chromosome_kind(bcf_seqname_safe(hdr, rec));
        std::vector<uint64_t> haploid(may_be_haploid(kind) ? samples.words : 0);
        const SiteVerdict verdict = encode_site_genotypes(
            parser.gt, values / samples.in_file, samples.kept.data(), static_cast<int>(samples.kept.size()),
            rec->n_allele - 1, planes, planes + samples.words, haploid.empty() ? nullptr : haploid.data());
        const bool tells_sex = kind == ChromosomeKind::x || kind == ChromosomeKind::y;
        if (tells_sex && std::any_of(haploid.begin(), haploid.end(), [](uint64_t word) { return word != 0; }))
            result.haploid = std::move(haploid);
        if (verdict.calls == SiteCalls::non_diploid) {
            result.kind = SiteResult::Kind::non_diploid;
            return result;
        }
        if (verdict.calls == SiteCalls::unknown_allele) {
            result.text = "the GT of sample " + quoted(samples.names[verdict.sample]) + " names allele " +
                          std::to_string(verdict.allele) + ", but the site has " + std::to_string(rec->n_allele - 1) +
                          (rec->n_allele == 2 ? " ALT allele" : " ALT alleles");
            return result;
        }
    }
    store_site(hdr, rec, result);
    return result;
}

namespace {

// The common record, FORMAT GT alone and every call two of 0, 1 and '.':
// htslib parses its first eight columns, encode_simple_gt_columns the calls,
// some ten times faster than htslib's parse of them. Any other record gives
// false, and htslib's whole parse then reads it (and refuses what is wrong),
// so both ways give one result for every record.
bool parse_simple_site(const char* line, size_t length, const Samples& samples, SiteParser& parser,
                       uint64_t* planes, SiteResult& result) {
    const char* const end = line + length;
    const char* format = line;
    for (int column = 0; column < 8; ++column) {
        format = static_cast<const char*>(std::memchr(format, '\t', static_cast<size_t>(end - format)));
        if (!format) return false;
        ++format;
    }
    if (end - format < 2 || format[0] != 'G' || format[1] != 'T' || (format + 2 < end && format[2] != '\t'))
        return false;
    // Told to stop before FORMAT, htslib leaves the calls to us; it cuts the
    // copy it is given into its columns.
    parser.line.l = 0;
    kputsn(line, static_cast<size_t>(format - line), &parser.line);
    parser.rec->max_unpack = BCF_UN_INFO;
    const int parsed = vcf_parse(&parser.line, parser.hdr, parser.rec);
    parser.rec->max_unpack = 0;
    if (parsed < 0 || parser.rec->n_allele > 2 || bcf_unpack(parser.rec, BCF_UN_STR) != 0) return false;
    if (!encode_simple_gt_columns(format + 2, end, samples.in_file, samples.kept.data(),
                                  static_cast<int>(samples.kept.size()), parser.rec->n_allele - 1, planes,
                                  planes + samples.words))
        return false;
    store_site(parser.hdr, parser.rec, result);
    return true;
}

}  // namespace

void parse_batch(Batch& batch, const Samples& samples, SiteParser& parser, bool simple_path) {
    const size_t row = 2 * samples.words;
    batch.results.resize(batch.lines());
    batch.planes.resize(batch.lines() * row);
    for (size_t i = 0; i < batch.lines(); ++i) {
        const char* line = batch.text.data() + batch.starts[i];
        const size_t length = (i + 1 < batch.lines() ? batch.starts[i + 1] : batch.text.size()) - batch.starts[i] - 1;
        SiteResult& result = batch.results[i];
        if (simple_path && parse_simple_site(line, length, samples, parser, batch.planes.data() + i * row, result))
            continue;
        parser.line.l = 0;
        kputsn(line, length, &parser.line);
        // htslib warns of a contig or a field that the header does not
        // define, adds it to its header and goes on, as its tools do; only
        // what it cannot parse is refused.
        if (vcf_parse(&parser.line, parser.hdr, parser.rec) < 0) {
            result.kind = SiteResult::Kind::failed;
            result.text = record_fault(parser.rec->errcode);
            continue;
        }
        result = classify_site(parser.hdr, parser.rec, samples, parser, batch.planes.data() + i * row);
    }
}

