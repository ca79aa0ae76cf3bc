#pragma once
// PLINK's special chromosomes, by the codes and names that .bim files and
// VCF CHROM columns write: 23 or X, 24 or Y, 25 or XY (the pseudo-autosomal
// part of X, diploid for everyone), 26 or MT (also M), each with or without
// a "chr" prefix, in any case. Every other name is an ordinary, diploid
// chromosome.

#include <string_view>

enum class ChromosomeKind { autosome, x, y, xy, mt };

ChromosomeKind chromosome_kind(std::string_view name);

// Y and MT: haploid for everyone who has one, left out of a run unless asked for.
inline bool is_haploid_chromosome(ChromosomeKind kind) { return kind == ChromosomeKind::y || kind == ChromosomeKind::mt; }

// X (outside XY), Y and MT: a call may be a single allele.
inline bool may_be_haploid(ChromosomeKind kind) { return kind == ChromosomeKind::x || is_haploid_chromosome(kind); }
