#pragma once
// The interaction test of a pair (interaction_lrt.h) from its contingency
// table alone: the table is the joint genotype-by-class count of the samples
// called at both loci, which is all the likelihood of either model reads, so
// the test is that of the pair's follow-up (pair_follow_up.h), bit for bit,
// without a pass over the samples.

#include "stats/contingency_table.h"
#include "stats/interaction_lrt.h"

// The complete-case joint-code counts (aic_kernel.h layout) of `table`.
void called_counts_of_table(const ContingencyTable& table, uint32_t counts[AIC_JOINT_CODES]);

InteractionTest table_interaction_test(const ContingencyTable& table, FirthUse firth);
