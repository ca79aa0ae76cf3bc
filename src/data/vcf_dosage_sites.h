#pragma once
// The dosage reader of one VCF record, beside the GT one of
// data/vcf_sites.h: with the dosage setting, a site's calls are the hard
// calls of its DS or GP values (data/vcf_dosages.h), and its GT, if any, is
// not read.

#include <htslib/vcf.h>

#include <cstdint>

#include "data/vcf_sites.h"

// Reads the `samples.dosage` field of a record that `hdr` parsed and
// unpacked into the two planes at `planes` (2 x words) and returns true,
// with the dosage counts in `result`; a record without the field has every
// call missing. Otherwise returns false with `result` a site that is left
// out (a GP of other than three values) or a fault, which names the sample.
bool read_site_dosages(const bcf_hdr_t* hdr, bcf1_t* rec, const Samples& samples, SiteParser& parser,
                       uint64_t* planes, SiteResult& result);
