// What drives a pair: the facts of pairs cut from public array data, against
// values that statsmodels, scipy and numpy computed independently
// (pair_follow_up_reference.py, per sample, on the same fileset), and the
// verdicts of the design check against the fully converged fit.
#include "stats/pair_follow_up.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "data/csv_loader.h"
#include "data/load_genotype_data.h"
#include "stats/interaction_lrt.h"
#include "support/run_program.h"
#include "support/cell_counts.h"
#include "support/failure_text.h"

namespace {

// tests/data/fixtures/ge03d2/cut: 13 SNPs of ge03d2 (r-cran-genabel.data),
// 950 samples: a strong single-locus effect (rs7903146), separated pairs, a
// monomorphic SNP (rs6791867), a pair in perfect LD on its called samples
// (rs5308242, rs8059824), SNPs with 95% to 99% of their calls missing.
std::string fixture() { return std::string(EPIFRONT_SOURCE_DIR) + "/tests/data/fixtures/ge03d2/cut.bed"; }

// One row is one pair under one treatment of missing calls, so each pair stands twice, once for
// keep and once for drop. Between its two rows only verdict can differ: drop leaves the scan with
// just the samples called at both loci, where verdict and called_verdict become the same question.
// The pair rs5308242, rs8059824 reads "defined", "singular" for keep and "singular", "singular"
// for drop.
struct Reference {
    // Locus names, not indexes: the test resolves them with locus_named and expects the first to
    // come before the second in the fileset.
    const char* first;
    const char* second;
    // Handed to pair_follow_up as it stands; it selects the model that verdict speaks of and
    // leaves the other facts of the pair unchanged.
    AicMissing missing;
    // Samples with a call at both loci. It can be 0, as for rs8859182 with rs7578698, where both
    // single-locus p-values are then 1.0 and both verdicts "singular".
    int64_t n_called;
    // The allele frequencies belong to the locus alone, while the single-locus p-values are taken
    // on the pair's called samples and so move with the partner. For rs7903146 the frequency stays
    // 0.13617 throughout, but its p-value is 1.03e-06 beside rs5308242 (932 samples) and 0.1235
    // beside rs8859182 (34 samples). A locus with frequency 0.0 has a p-value of 1.0.
    double maf1, maf2, p_locus1, p_locus2;
    // NAN here is an expected result and not a gap in the table: relatively_close accepts it only
    // against a computed NaN.
    double p_interaction;  // on the samples called at both loci; NAN where that model is singular or separated
    // Compared as text, so a misspelt word would match neither "singular" nor "separation" and the
    // row would be tested as if both were ruled out.
    const char* verdict;   // the scan's model: "defined", "singular" or "separation"
    // Decides what the run with the default FirthUse must give: the plain p-value for "defined",
    // one from Firth's fits for "separation", NaN for "singular".
    const char* called_verdict;  // the same on the samples called at both loci
};

// /usr/bin/python3 tests/stats/pair_follow_up_reference.py tests/data/fixtures/ge03d2/cut
// (Debian 12: python3-statsmodels 0.13.5, python3-scipy 1.10.1)
const Reference REFERENCES[] = {
    {"rs5308242", "rs8059824", AicMissing::keep, 929, 0.20053191489361702, 0.19936034115138593, 0.33360176499900407, 0.33360176499900407, NAN, "defined", "singular"},
    {"rs5308242", "rs8059824", AicMissing::drop, 929, 0.20053191489361702, 0.19936034115138593, 0.33360176499900407, 0.33360176499900407, NAN, "singular", "singular"},
    {"rs5308242", "rs7903146", AicMissing::keep, 932, 0.20053191489361702, 0.13617021276595745, 0.3295667190501528, 1.0310148036700649e-06, 0.8561717093128506, "defined", "defined"},
    {"rs5308242", "rs7903146", AicMissing::drop, 932, 0.20053191489361702, 0.13617021276595745, 0.3295667190501528, 1.0310148036700649e-06, 0.8561717093128506, "defined", "defined"},
    {"rs5308242", "rs9350372", AicMissing::keep, 927, 0.20053191489361702, 0.07470651013874066, 0.26754949172323367, 1.602630092836661e-07, 0.6617425275428314, "defined", "defined"},
    {"rs5308242", "rs9350372", AicMissing::drop, 927, 0.20053191489361702, 0.07470651013874066, 0.26754949172323367, 1.602630092836661e-07, 0.6617425275428314, "defined", "defined"},
    {"rs5308242", "rs6791867", AicMissing::keep, 926, 0.20053191489361702, 0.0, 0.2602375341949543, 1.0, NAN, "defined", "singular"},
    {"rs5308242", "rs6791867", AicMissing::drop, 926, 0.20053191489361702, 0.0, 0.2602375341949543, 1.0, NAN, "singular", "singular"},
    {"rs5308242", "rs1287571", AicMissing::keep, 929, 0.20053191489361702, 0.019189765458422176, 0.3461656830282996, 0.6205817590620755, 0.2212605009586988, "defined", "defined"},
    {"rs5308242", "rs1287571", AicMissing::drop, 929, 0.20053191489361702, 0.019189765458422176, 0.3461656830282996, 0.6205817590620755, 0.2212605009586988, "defined", "defined"},
    {"rs5308242", "rs1016877", AicMissing::keep, 927, 0.20053191489361702, 0.022435897435897436, 0.3211252276542248, 0.8166718284429334, 0.877461739941577, "defined", "defined"},
    {"rs5308242", "rs1016877", AicMissing::drop, 927, 0.20053191489361702, 0.022435897435897436, 0.3211252276542248, 0.8166718284429334, 0.877461739941577, "defined", "defined"},
    {"rs5308242", "rs5727555", AicMissing::keep, 930, 0.20053191489361702, 0.030351437699680517, 0.3823445147168477, 0.6224876648785066, 0.8894033052296483, "defined", "defined"},
    {"rs5308242", "rs5727555", AicMissing::drop, 930, 0.20053191489361702, 0.030351437699680517, 0.3823445147168477, 0.6224876648785066, 0.8894033052296483, "defined", "defined"},
    {"rs5308242", "rs2697133", AicMissing::keep, 924, 0.20053191489361702, 0.09334763948497854, 0.44826461367878256, 1.159833011132406e-06, 0.29978198935640166, "defined", "defined"},
    {"rs5308242", "rs2697133", AicMissing::drop, 924, 0.20053191489361702, 0.09334763948497854, 0.44826461367878256, 1.159833011132406e-06, 0.29978198935640166, "defined", "defined"},
    {"rs5308242", "rs8859182", AicMissing::keep, 33, 0.20053191489361702, 0.1323529411764706, 0.423964269779215, 0.9185798245524913, 0.41762217885956743, "defined", "defined"},
    {"rs5308242", "rs8859182", AicMissing::drop, 33, 0.20053191489361702, 0.1323529411764706, 0.423964269779215, 0.9185798245524913, 0.41762217885956743, "defined", "defined"},
    {"rs5308242", "rs70099", AicMissing::keep, 928, 0.20053191489361702, 0.0736392742796158, 0.2772397334469305, 4.354945243757826e-05, 0.45926860255066837, "defined", "defined"},
    {"rs5308242", "rs70099", AicMissing::drop, 928, 0.20053191489361702, 0.0736392742796158, 0.2772397334469305, 4.354945243757826e-05, 0.45926860255066837, "defined", "defined"},
    {"rs5308242", "rs7578698", AicMissing::keep, 13, 0.20053191489361702, 0.23076923076923078, 0.9785663694822793, 0.5192256734784985, NAN, "defined", "separation"},
    {"rs5308242", "rs7578698", AicMissing::drop, 13, 0.20053191489361702, 0.23076923076923078, 0.9785663694822793, 0.5192256734784985, NAN, "separation", "separation"},
    {"rs5308242", "rs6934167", AicMissing::keep, 934, 0.20053191489361702, 0.05201698513800425, 0.35106964252507683, 1.1345003534092301e-07, 0.9278742256907918, "defined", "defined"},
    {"rs5308242", "rs6934167", AicMissing::drop, 934, 0.20053191489361702, 0.05201698513800425, 0.35106964252507683, 1.1345003534092301e-07, 0.9278742256907918, "defined", "defined"},
    {"rs8059824", "rs7903146", AicMissing::keep, 929, 0.19936034115138593, 0.13617021276595745, 0.1962387763610093, 1.8000664697362113e-06, 0.9888589660203481, "defined", "defined"},
    {"rs8059824", "rs7903146", AicMissing::drop, 929, 0.19936034115138593, 0.13617021276595745, 0.1962387763610093, 1.8000664697362113e-06, 0.9888589660203481, "defined", "defined"},
    {"rs8059824", "rs9350372", AicMissing::keep, 925, 0.19936034115138593, 0.07470651013874066, 0.14617577632082354, 2.563059728046281e-07, 0.5712122288036885, "defined", "defined"},
    {"rs8059824", "rs9350372", AicMissing::drop, 925, 0.19936034115138593, 0.07470651013874066, 0.14617577632082354, 2.563059728046281e-07, 0.5712122288036885, "defined", "defined"},
    {"rs8059824", "rs6791867", AicMissing::keep, 924, 0.19936034115138593, 0.0, 0.14119089985869274, 1.0, NAN, "defined", "singular"},
    {"rs8059824", "rs6791867", AicMissing::drop, 924, 0.19936034115138593, 0.0, 0.14119089985869274, 1.0, NAN, "singular", "singular"},
    {"rs8059824", "rs1287571", AicMissing::keep, 927, 0.19936034115138593, 0.019189765458422176, 0.20017323398279033, 0.9998096671266881, 0.2960683805837123, "defined", "defined"},
    {"rs8059824", "rs1287571", AicMissing::drop, 927, 0.19936034115138593, 0.019189765458422176, 0.20017323398279033, 0.9998096671266881, 0.2960683805837123, "defined", "defined"},
    {"rs8059824", "rs1016877", AicMissing::keep, 925, 0.19936034115138593, 0.022435897435897436, 0.1894979271612666, 0.7442590606511339, 0.752963641653193, "defined", "defined"},
    {"rs8059824", "rs1016877", AicMissing::drop, 925, 0.19936034115138593, 0.022435897435897436, 0.1894979271612666, 0.7442590606511339, 0.752963641653193, "defined", "defined"},
    {"rs8059824", "rs5727555", AicMissing::keep, 928, 0.19936034115138593, 0.030351437699680517, 0.2248757523106932, 0.6292859335240047, 0.7805729714675803, "defined", "defined"},
    {"rs8059824", "rs5727555", AicMissing::drop, 928, 0.19936034115138593, 0.030351437699680517, 0.2248757523106932, 0.6292859335240047, 0.7805729714675803, "defined", "defined"},
    {"rs8059824", "rs2697133", AicMissing::keep, 921, 0.19936034115138593, 0.09334763948497854, 0.2193418791378218, 1.700403400580656e-06, 0.13894071924202603, "defined", "defined"},
    {"rs8059824", "rs2697133", AicMissing::drop, 921, 0.19936034115138593, 0.09334763948497854, 0.2193418791378218, 1.700403400580656e-06, 0.13894071924202603, "defined", "defined"},
    {"rs8059824", "rs8859182", AicMissing::keep, 34, 0.19936034115138593, 0.1323529411764706, 0.4538157035997096, 0.9418565829700152, 0.39489058128334986, "defined", "defined"},
    {"rs8059824", "rs8859182", AicMissing::drop, 34, 0.19936034115138593, 0.1323529411764706, 0.4538157035997096, 0.9418565829700152, 0.39489058128334986, "defined", "defined"},
    {"rs8059824", "rs70099", AicMissing::keep, 926, 0.19936034115138593, 0.0736392742796158, 0.14956543843541928, 2.9665394967912097e-05, 0.6943523332303252, "defined", "defined"},
    {"rs8059824", "rs70099", AicMissing::drop, 926, 0.19936034115138593, 0.0736392742796158, 0.14956543843541928, 2.9665394967912097e-05, 0.6943523332303252, "defined", "defined"},
    {"rs8059824", "rs7578698", AicMissing::keep, 13, 0.19936034115138593, 0.23076923076923078, 0.9785663694822793, 0.5192256734784985, NAN, "defined", "separation"},
    {"rs8059824", "rs7578698", AicMissing::drop, 13, 0.19936034115138593, 0.23076923076923078, 0.9785663694822793, 0.5192256734784985, NAN, "separation", "separation"},
    {"rs8059824", "rs6934167", AicMissing::keep, 931, 0.19936034115138593, 0.05201698513800425, 0.20695112355140022, 2.389829591037213e-07, 0.9924192703977187, "defined", "defined"},
    {"rs8059824", "rs6934167", AicMissing::drop, 931, 0.19936034115138593, 0.05201698513800425, 0.20695112355140022, 2.389829591037213e-07, 0.9924192703977187, "defined", "defined"},
    {"rs7903146", "rs9350372", AicMissing::keep, 928, 0.13617021276595745, 0.07470651013874066, 1.8437673170094677e-06, 3.7275086329223045e-07, 0.6978663343526006, "defined", "defined"},
    {"rs7903146", "rs9350372", AicMissing::drop, 928, 0.13617021276595745, 0.07470651013874066, 1.8437673170094677e-06, 3.7275086329223045e-07, 0.6978663343526006, "defined", "defined"},
    {"rs7903146", "rs6791867", AicMissing::keep, 926, 0.13617021276595745, 0.0, 1.5377430393517578e-06, 1.0, NAN, "defined", "singular"},
    {"rs7903146", "rs6791867", AicMissing::drop, 926, 0.13617021276595745, 0.0, 1.5377430393517578e-06, 1.0, NAN, "singular", "singular"},
    {"rs7903146", "rs1287571", AicMissing::keep, 930, 0.13617021276595745, 0.019189765458422176, 1.2827213957376956e-06, 0.6148199204453573, 0.9022752624947848, "defined", "defined"},
    {"rs7903146", "rs1287571", AicMissing::drop, 930, 0.13617021276595745, 0.019189765458422176, 1.2827213957376956e-06, 0.6148199204453573, 0.9022752624947848, "defined", "defined"},
    {"rs7903146", "rs1016877", AicMissing::keep, 928, 0.13617021276595745, 0.022435897435897436, 1.2019879048340986e-06, 0.7316590227783484, 0.40707813328591125, "defined", "defined"},
    {"rs7903146", "rs1016877", AicMissing::drop, 928, 0.13617021276595745, 0.022435897435897436, 1.2019879048340986e-06, 0.7316590227783484, 0.40707813328591125, "defined", "defined"},
    {"rs7903146", "rs5727555", AicMissing::keep, 930, 0.13617021276595745, 0.030351437699680517, 1.4885797883169915e-06, 0.6056514871439217, 0.9991695794405806, "defined", "defined"},
    {"rs7903146", "rs5727555", AicMissing::drop, 930, 0.13617021276595745, 0.030351437699680517, 1.4885797883169915e-06, 0.6056514871439217, 0.9991695794405806, "defined", "defined"},
    {"rs7903146", "rs2697133", AicMissing::keep, 924, 0.13617021276595745, 0.09334763948497854, 7.959794652179508e-07, 1.923358122163993e-06, 0.010400188496188904, "defined", "defined"},
    {"rs7903146", "rs2697133", AicMissing::drop, 924, 0.13617021276595745, 0.09334763948497854, 7.959794652179508e-07, 1.923358122163993e-06, 0.010400188496188904, "defined", "defined"},
    {"rs7903146", "rs8859182", AicMissing::keep, 34, 0.13617021276595745, 0.1323529411764706, 0.1235301724682066, 0.9418565829700152, NAN, "defined", "separation"},
    {"rs7903146", "rs8859182", AicMissing::drop, 34, 0.13617021276595745, 0.1323529411764706, 0.1235301724682066, 0.9418565829700152, NAN, "separation", "separation"},
    {"rs7903146", "rs70099", AicMissing::keep, 928, 0.13617021276595745, 0.0736392742796158, 1.2391442283462112e-06, 4.354945243757826e-05, 0.9452045754224538, "defined", "defined"},
    {"rs7903146", "rs70099", AicMissing::drop, 928, 0.13617021276595745, 0.0736392742796158, 1.2391442283462112e-06, 4.354945243757826e-05, 0.9452045754224538, "defined", "defined"},
    {"rs7903146", "rs7578698", AicMissing::keep, 13, 0.13617021276595745, 0.23076923076923078, 0.8015719389569065, 0.5192256734784985, NAN, "defined", "singular"},
    {"rs7903146", "rs7578698", AicMissing::drop, 13, 0.13617021276595745, 0.23076923076923078, 0.8015719389569065, 0.5192256734784985, NAN, "singular", "singular"},
    {"rs7903146", "rs6934167", AicMissing::keep, 934, 0.13617021276595745, 0.05201698513800425, 7.197166029468621e-07, 1.5503207152146678e-07, 0.012490445963673779, "defined", "defined"},
    {"rs7903146", "rs6934167", AicMissing::drop, 934, 0.13617021276595745, 0.05201698513800425, 7.197166029468621e-07, 1.5503207152146678e-07, 0.012490445963673779, "defined", "defined"},
    {"rs9350372", "rs6791867", AicMissing::keep, 923, 0.07470651013874066, 0.0, 2.3735895715905172e-07, 1.0, NAN, "separation", "singular"},
    {"rs9350372", "rs6791867", AicMissing::drop, 923, 0.07470651013874066, 0.0, 2.3735895715905172e-07, 1.0, NAN, "singular", "singular"},
    {"rs9350372", "rs1287571", AicMissing::keep, 926, 0.07470651013874066, 0.019189765458422176, 2.0626494801238476e-07, 0.6228909172632611, 0.4831145156938049, "defined", "defined"},
    {"rs9350372", "rs1287571", AicMissing::drop, 926, 0.07470651013874066, 0.019189765458422176, 2.0626494801238476e-07, 0.6228909172632611, 0.4831145156938049, "defined", "defined"},
    {"rs9350372", "rs1016877", AicMissing::keep, 924, 0.07470651013874066, 0.022435897435897436, 1.6383542193182555e-07, 0.7484451516269504, 0.5350090765232849, "defined", "defined"},
    {"rs9350372", "rs1016877", AicMissing::drop, 924, 0.07470651013874066, 0.022435897435897436, 1.6383542193182555e-07, 0.7484451516269504, 0.5350090765232849, "defined", "defined"},
    {"rs9350372", "rs5727555", AicMissing::keep, 926, 0.07470651013874066, 0.030351437699680517, 2.4968953592378214e-07, 0.6218721139744009, NAN, "defined", "separation"},
    {"rs9350372", "rs5727555", AicMissing::drop, 926, 0.07470651013874066, 0.030351437699680517, 2.4968953592378214e-07, 0.6218721139744009, NAN, "separation", "separation"},
    {"rs9350372", "rs2697133", AicMissing::keep, 920, 0.07470651013874066, 0.09334763948497854, 9.213508338585692e-08, 1.0167927597447523e-06, 0.0034947306660443513, "defined", "defined"},
    {"rs9350372", "rs2697133", AicMissing::drop, 920, 0.07470651013874066, 0.09334763948497854, 9.213508338585692e-08, 1.0167927597447523e-06, 0.0034947306660443513, "defined", "defined"},
    {"rs9350372", "rs8859182", AicMissing::keep, 34, 0.07470651013874066, 0.1323529411764706, 0.3888955639892228, 0.9418565829700152, NAN, "separation", "separation"},
    {"rs9350372", "rs8859182", AicMissing::drop, 34, 0.07470651013874066, 0.1323529411764706, 0.3888955639892228, 0.9418565829700152, NAN, "separation", "separation"},
    {"rs9350372", "rs70099", AicMissing::keep, 924, 0.07470651013874066, 0.0736392742796158, 2.21695845572626e-07, 3.6548574199192456e-05, 0.6011202492215522, "defined", "defined"},
    {"rs9350372", "rs70099", AicMissing::drop, 924, 0.07470651013874066, 0.0736392742796158, 2.21695845572626e-07, 3.6548574199192456e-05, 0.6011202492215522, "defined", "defined"},
    {"rs9350372", "rs7578698", AicMissing::keep, 12, 0.07470651013874066, 0.23076923076923078, 0.4243728456769501, 0.5979275332171692, NAN, "separation", "separation"},
    {"rs9350372", "rs7578698", AicMissing::drop, 12, 0.07470651013874066, 0.23076923076923078, 0.4243728456769501, 0.5979275332171692, NAN, "separation", "separation"},
    {"rs9350372", "rs6934167", AicMissing::keep, 929, 0.07470651013874066, 0.05201698513800425, 1.5942048081635815e-07, 1.2118650009178616e-07, 0.0596925805556144, "defined", "defined"},
    {"rs9350372", "rs6934167", AicMissing::drop, 929, 0.07470651013874066, 0.05201698513800425, 1.5942048081635815e-07, 1.2118650009178616e-07, 0.0596925805556144, "defined", "defined"},
    {"rs6791867", "rs1287571", AicMissing::keep, 924, 0.0, 0.019189765458422176, 1.0, 0.5901287595856166, NAN, "separation", "singular"},
    {"rs6791867", "rs1287571", AicMissing::drop, 924, 0.0, 0.019189765458422176, 1.0, 0.5901287595856166, NAN, "singular", "singular"},
    {"rs6791867", "rs1016877", AicMissing::keep, 922, 0.0, 0.022435897435897436, 1.0, 0.7404467739739733, NAN, "singular", "singular"},
    {"rs6791867", "rs1016877", AicMissing::drop, 922, 0.0, 0.022435897435897436, 1.0, 0.7404467739739733, NAN, "singular", "singular"},
    {"rs6791867", "rs5727555", AicMissing::keep, 925, 0.0, 0.030351437699680517, 1.0, 0.6223890346899297, NAN, "singular", "singular"},
    {"rs6791867", "rs5727555", AicMissing::drop, 925, 0.0, 0.030351437699680517, 1.0, 0.6223890346899297, NAN, "singular", "singular"},
    {"rs6791867", "rs2697133", AicMissing::keep, 918, 0.0, 0.09334763948497854, 1.0, 1.1009843997015707e-06, NAN, "separation", "singular"},
    {"rs6791867", "rs2697133", AicMissing::drop, 918, 0.0, 0.09334763948497854, 1.0, 1.1009843997015707e-06, NAN, "singular", "singular"},
    {"rs6791867", "rs8859182", AicMissing::keep, 33, 0.0, 0.1323529411764706, 1.0, 0.9185798245524913, NAN, "separation", "singular"},
    {"rs6791867", "rs8859182", AicMissing::drop, 33, 0.0, 0.1323529411764706, 1.0, 0.9185798245524913, NAN, "singular", "singular"},
    {"rs6791867", "rs70099", AicMissing::keep, 923, 0.0, 0.0736392742796158, 1.0, 4.0495584279269306e-05, NAN, "defined", "singular"},
    {"rs6791867", "rs70099", AicMissing::drop, 923, 0.0, 0.0736392742796158, 1.0, 4.0495584279269306e-05, NAN, "singular", "singular"},
    {"rs6791867", "rs7578698", AicMissing::keep, 13, 0.0, 0.23076923076923078, 1.0, 0.5192256734784985, NAN, "singular", "singular"},
    {"rs6791867", "rs7578698", AicMissing::drop, 13, 0.0, 0.23076923076923078, 1.0, 0.5192256734784985, NAN, "singular", "singular"},
    {"rs6791867", "rs6934167", AicMissing::keep, 929, 0.0, 0.05201698513800425, 1.0, 1.462498411398628e-07, NAN, "separation", "singular"},
    {"rs6791867", "rs6934167", AicMissing::drop, 929, 0.0, 0.05201698513800425, 1.0, 1.462498411398628e-07, NAN, "singular", "singular"},
    {"rs1287571", "rs1016877", AicMissing::keep, 927, 0.019189765458422176, 0.022435897435897436, 0.613986324834668, 0.7942631555159851, NAN, "defined", "separation"},
    {"rs1287571", "rs1016877", AicMissing::drop, 927, 0.019189765458422176, 0.022435897435897436, 0.613986324834668, 0.7942631555159851, NAN, "separation", "separation"},
    {"rs1287571", "rs5727555", AicMissing::keep, 927, 0.019189765458422176, 0.030351437699680517, 0.6261150962915595, 0.6224694385229691, NAN, "separation", "separation"},
    {"rs1287571", "rs5727555", AicMissing::drop, 927, 0.019189765458422176, 0.030351437699680517, 0.6261150962915595, 0.6224694385229691, NAN, "separation", "separation"},
    {"rs1287571", "rs2697133", AicMissing::keep, 921, 0.019189765458422176, 0.09334763948497854, 0.9870686890073022, 1.1841930168121059e-06, 0.7267520900604001, "defined", "defined"},
    {"rs1287571", "rs2697133", AicMissing::drop, 921, 0.019189765458422176, 0.09334763948497854, 0.9870686890073022, 1.1841930168121059e-06, 0.7267520900604001, "defined", "defined"},
    {"rs1287571", "rs8859182", AicMissing::keep, 34, 0.019189765458422176, 0.1323529411764706, 0.9963175607594416, 0.9418565829700152, NAN, "defined", "singular"},
    {"rs1287571", "rs8859182", AicMissing::drop, 34, 0.019189765458422176, 0.1323529411764706, 0.9963175607594416, 0.9418565829700152, NAN, "singular", "singular"},
    {"rs1287571", "rs70099", AicMissing::keep, 926, 0.019189765458422176, 0.0736392742796158, 0.6149530707191935, 5.743409510535889e-05, 0.49416445870812764, "defined", "defined"},
    {"rs1287571", "rs70099", AicMissing::drop, 926, 0.019189765458422176, 0.0736392742796158, 0.6149530707191935, 5.743409510535889e-05, 0.49416445870812764, "defined", "defined"},
    {"rs1287571", "rs7578698", AicMissing::keep, 13, 0.019189765458422176, 0.23076923076923078, 1.0, 0.5192256734784985, NAN, "singular", "singular"},
    {"rs1287571", "rs7578698", AicMissing::drop, 13, 0.019189765458422176, 0.23076923076923078, 1.0, 0.5192256734784985, NAN, "singular", "singular"},
    {"rs1287571", "rs6934167", AicMissing::keep, 931, 0.019189765458422176, 0.05201698513800425, 0.614907789544991, 1.7688290615210582e-07, NAN, "separation", "separation"},
    {"rs1287571", "rs6934167", AicMissing::drop, 931, 0.019189765458422176, 0.05201698513800425, 0.614907789544991, 1.7688290615210582e-07, NAN, "separation", "separation"},
    {"rs1016877", "rs5727555", AicMissing::keep, 925, 0.022435897435897436, 0.030351437699680517, 0.7684998990048044, 0.6075373433977908, NAN, "defined", "separation"},
    {"rs1016877", "rs5727555", AicMissing::drop, 925, 0.022435897435897436, 0.030351437699680517, 0.7684998990048044, 0.6075373433977908, NAN, "separation", "separation"},
    {"rs1016877", "rs2697133", AicMissing::keep, 919, 0.022435897435897436, 0.09334763948497854, 0.7448583847203563, 1.1754141649453097e-06, 0.7658186580826727, "defined", "defined"},
    {"rs1016877", "rs2697133", AicMissing::drop, 919, 0.022435897435897436, 0.09334763948497854, 0.7448583847203563, 1.1754141649453097e-06, 0.7658186580826727, "defined", "defined"},
    {"rs1016877", "rs8859182", AicMissing::keep, 34, 0.022435897435897436, 0.1323529411764706, 0.5601529236724369, 0.9418565829700152, NAN, "separation", "singular"},
    {"rs1016877", "rs8859182", AicMissing::drop, 34, 0.022435897435897436, 0.1323529411764706, 0.5601529236724369, 0.9418565829700152, NAN, "singular", "singular"},
    {"rs1016877", "rs70099", AicMissing::keep, 924, 0.022435897435897436, 0.0736392742796158, 0.7565689665306692, 5.355034046883371e-05, 0.3052748178559582, "defined", "defined"},
    {"rs1016877", "rs70099", AicMissing::drop, 924, 0.022435897435897436, 0.0736392742796158, 0.7565689665306692, 5.355034046883371e-05, 0.3052748178559582, "defined", "defined"},
    {"rs1016877", "rs7578698", AicMissing::keep, 13, 0.022435897435897436, 0.23076923076923078, 1.0, 0.5192256734784985, NAN, "singular", "singular"},
    {"rs1016877", "rs7578698", AicMissing::drop, 13, 0.022435897435897436, 0.23076923076923078, 1.0, 0.5192256734784985, NAN, "singular", "singular"},
    {"rs1016877", "rs6934167", AicMissing::keep, 929, 0.022435897435897436, 0.05201698513800425, 0.7356848026260003, 1.761180309602721e-07, 0.45945210817953674, "defined", "defined"},
    {"rs1016877", "rs6934167", AicMissing::drop, 929, 0.022435897435897436, 0.05201698513800425, 0.7356848026260003, 1.761180309602721e-07, 0.45945210817953674, "defined", "defined"},
    {"rs5727555", "rs2697133", AicMissing::keep, 922, 0.030351437699680517, 0.09334763948497854, 0.6229842168223498, 1.5794278264851623e-06, 0.1489129658794139, "defined", "defined"},
    {"rs5727555", "rs2697133", AicMissing::drop, 922, 0.030351437699680517, 0.09334763948497854, 0.6229842168223498, 1.5794278264851623e-06, 0.1489129658794139, "defined", "defined"},
    {"rs5727555", "rs8859182", AicMissing::keep, 33, 0.030351437699680517, 0.1323529411764706, 0.5781906834805763, 0.9185798245524913, NAN, "separation", "singular"},
    {"rs5727555", "rs8859182", AicMissing::drop, 33, 0.030351437699680517, 0.1323529411764706, 0.5781906834805763, 0.9185798245524913, NAN, "singular", "singular"},
    {"rs5727555", "rs70099", AicMissing::keep, 926, 0.030351437699680517, 0.0736392742796158, 0.6313830858964107, 2.933583888315147e-05, 0.24918467620702395, "defined", "defined"},
    {"rs5727555", "rs70099", AicMissing::drop, 926, 0.030351437699680517, 0.0736392742796158, 0.6313830858964107, 2.933583888315147e-05, 0.24918467620702395, "defined", "defined"},
    {"rs5727555", "rs7578698", AicMissing::keep, 13, 0.030351437699680517, 0.23076923076923078, 1.0, 0.5192256734784985, NAN, "singular", "singular"},
    {"rs5727555", "rs7578698", AicMissing::drop, 13, 0.030351437699680517, 0.23076923076923078, 1.0, 0.5192256734784985, NAN, "singular", "singular"},
    {"rs5727555", "rs6934167", AicMissing::keep, 932, 0.030351437699680517, 0.05201698513800425, 0.6224917070447403, 1.3812940198821574e-07, NAN, "defined", "separation"},
    {"rs5727555", "rs6934167", AicMissing::drop, 932, 0.030351437699680517, 0.05201698513800425, 0.6224917070447403, 1.3812940198821574e-07, NAN, "separation", "separation"},
    {"rs2697133", "rs8859182", AicMissing::keep, 32, 0.09334763948497854, 0.1323529411764706, 0.5396510353331503, 0.985624687809032, 0.2386047887394646, "defined", "defined"},
    {"rs2697133", "rs8859182", AicMissing::drop, 32, 0.09334763948497854, 0.1323529411764706, 0.5396510353331503, 0.985624687809032, 0.2386047887394646, "defined", "defined"},
    {"rs2697133", "rs70099", AicMissing::keep, 919, 0.09334763948497854, 0.0736392742796158, 1.5582881576104237e-06, 2.5552329539921157e-05, 0.2554883062473798, "defined", "defined"},
    {"rs2697133", "rs70099", AicMissing::drop, 919, 0.09334763948497854, 0.0736392742796158, 1.5582881576104237e-06, 2.5552329539921157e-05, 0.2554883062473798, "defined", "defined"},
    {"rs2697133", "rs7578698", AicMissing::keep, 13, 0.09334763948497854, 0.23076923076923078, 0.2955994353773708, 0.5192256734784985, NAN, "separation", "separation"},
    {"rs2697133", "rs7578698", AicMissing::drop, 13, 0.09334763948497854, 0.23076923076923078, 0.2955994353773708, 0.5192256734784985, NAN, "separation", "separation"},
    {"rs2697133", "rs6934167", AicMissing::keep, 925, 0.09334763948497854, 0.05201698513800425, 1.1080199623980094e-06, 6.356347812496837e-08, 0.033031796482351564, "defined", "defined"},
    {"rs2697133", "rs6934167", AicMissing::drop, 925, 0.09334763948497854, 0.05201698513800425, 1.1080199623980094e-06, 6.356347812496837e-08, 0.033031796482351564, "defined", "defined"},
    {"rs8859182", "rs70099", AicMissing::keep, 33, 0.1323529411764706, 0.0736392742796158, 0.9185798245524913, 0.9966355743672035, NAN, "defined", "singular"},
    {"rs8859182", "rs70099", AicMissing::drop, 33, 0.1323529411764706, 0.0736392742796158, 0.9185798245524913, 0.9966355743672035, NAN, "singular", "singular"},
    {"rs8859182", "rs7578698", AicMissing::keep, 0, 0.1323529411764706, 0.23076923076923078, 1.0, 1.0, NAN, "singular", "singular"},
    {"rs8859182", "rs7578698", AicMissing::drop, 0, 0.1323529411764706, 0.23076923076923078, 1.0, 1.0, NAN, "singular", "singular"},
    {"rs8859182", "rs6934167", AicMissing::keep, 33, 0.1323529411764706, 0.05201698513800425, 0.9599275790097104, 0.411849711458539, NAN, "defined", "separation"},
    {"rs8859182", "rs6934167", AicMissing::drop, 33, 0.1323529411764706, 0.05201698513800425, 0.9599275790097104, 0.411849711458539, NAN, "separation", "separation"},
    {"rs70099", "rs7578698", AicMissing::keep, 13, 0.0736392742796158, 0.23076923076923078, 0.4203503845086819, 0.5192256734784985, NAN, "separation", "singular"},
    {"rs70099", "rs7578698", AicMissing::drop, 13, 0.0736392742796158, 0.23076923076923078, 0.4203503845086819, 0.5192256734784985, NAN, "singular", "singular"},
    {"rs70099", "rs6934167", AicMissing::keep, 930, 0.0736392742796158, 0.05201698513800425, 3.157888023564226e-05, 2.0777541069835648e-07, 0.9614378394411225, "defined", "defined"},
    {"rs70099", "rs6934167", AicMissing::drop, 930, 0.0736392742796158, 0.05201698513800425, 3.157888023564226e-05, 2.0777541069835648e-07, 0.9614378394411225, "defined", "defined"},
    {"rs7578698", "rs6934167", AicMissing::keep, 13, 0.23076923076923078, 0.05201698513800425, 0.5192256734784985, 1.0, NAN, "singular", "singular"},
    {"rs7578698", "rs6934167", AicMissing::drop, 13, 0.23076923076923078, 0.05201698513800425, 0.5192256734784985, 1.0, NAN, "singular", "singular"},
};

// The allowed error scales with the expected value, so that p-values near 1e-07 are held to as
// many digits as those near 1. With tolerance 1e-8, an expected 1.03e-06 leaves room for about
// 1.03e-14, where a fixed margin of 1e-8 would accept nearly any value of that size.
bool relatively_close(double actual, double expected, double tolerance) {
    // A comparison with NaN is false, so without this line the rows that expect NAN could not
    // pass. One NaN against a number is a mismatch in either direction.
    if (std::isnan(expected) || std::isnan(actual)) return std::isnan(expected) && std::isnan(actual);
    // An expected 0 leaves no margin at all: the actual value must be exactly 0, as for the
    // frequency of rs6791867. The comparison has to be <= for that case, since 0 < 0 would fail.
    return std::fabs(actual - expected) <= tolerance * std::fabs(expected);
}

// A linear search that returns the first locus of that name, so with repeated names the later ones
// are out of its reach. The match is exact, including case.
int locus_named(const GenotypeData& data, const std::string& name) {
    for (int locus = 0; locus < data.locus_count; ++locus)
        if (data.locus_names[locus] == name) return locus;
    // No index is negative, so a caller can tell an unknown name from locus 0.
    return -1;
}

// Each row is computed twice: first with Firth's fits turned off, which is what the plain
// reference fits can be compared with, then with the default, which may differ from the first run
// only in the interaction's p-value and the firth flag.
TEST(PairFollowUp, AgreeWithAnIndependentFitOnPublicData) {
    GenotypeData data;
    std::string error;
    // Fatal on failure: without the data each name would resolve to -1 and the loop would have
    // nothing to look up.
    ASSERT_TRUE(succeeded(load_genotype_data(fixture(), data), error)) << error;
    // Counts the rows whose scan model is defined, so that the end of the test can tell whether
    // the table exercised both outcomes.
    int defined = 0;
    for (const Reference& r : REFERENCES) {
        const int first = locus_named(data, r.first), second = locus_named(data, r.second);
        // One condition covers three slips: an unknown first name gives first = -1, an unknown
        // second name gives second = -1 and fails first < second, and a pair listed against the
        // order of the fileset fails it as well.
        ASSERT_TRUE(first >= 0 && first < second);
        // FirthUse::no is needed for the comparison: the references have NAN where the plain model
        // is separated, and the default would put a number there.
        const PairFollowUp f = pair_follow_up(data, first, second, r.missing, FirthUse::no);
        // Each pair occurs under both treatments, so the message needs the treatment as well as
        // the names to point to a single row.
        const std::string where = std::string(r.first) + " " + r.second +
                                  (r.missing == AicMissing::drop ? " drop" : " keep");
        // The result must carry the indexes in the order they were given, since maf1, p_locus1 and
        // the other numbered fields are read by that order.
        EXPECT_EQ(f.first, first);
        EXPECT_EQ(f.second, second);
        // A count of samples, so it is compared exactly, with no tolerance.
        EXPECT_EQ(f.n_called, r.n_called) << where;
        // A frequency is a ratio of small whole numbers (0.23076923076923078 is 3/13), so only the
        // last bits may differ. That is why the tolerance is 1e-14 here and 1e-8 for the p-values
        // below.
        EXPECT_TRUE(relatively_close(f.maf1, r.maf1, 1e-14)) << where;
        EXPECT_TRUE(relatively_close(f.maf2, r.maf2, 1e-14)) << where;
        // The p-values come out of independent numerical computations on the two sides, which
        // agree to many digits but not to the bit.
        EXPECT_TRUE(relatively_close(f.p_locus1, r.p_locus1, 1e-8)) << where << ": " << f.p_locus1;
        EXPECT_TRUE(relatively_close(f.p_locus2, r.p_locus2, 1e-8)) << where << ": " << f.p_locus2;
        // Rows with NAN demand a NaN here, so this also checks that no p-value is reported where
        // the plain fit on the called samples has none.
        EXPECT_TRUE(relatively_close(f.p_interaction, r.p_interaction, 1e-8))
            << where << ": " << f.p_interaction << " against " << r.p_interaction;
        // Turned into a std::string so that == below compares characters; on two const char
        // pointers it would compare addresses.
        const std::string verdict = r.verdict;
        // The reference knows one word for a singular model, while DesignFault tells several
        // causes apart; is_singular folds those together. Both directions are checked, so a fault
        // reported on a sound pair fails too.
        EXPECT_EQ(is_singular(f.fault), verdict == "singular") << where;
        EXPECT_EQ(f.fault == DesignFault::separation, verdict == "separation") << where;
        // The fit status must follow the design's fault for the two structural verdicts. For a
        // "defined" row these two lines only rule out singular and separation; they do not ask for
        // converged.
        EXPECT_EQ(f.fit == FitStatus::singular, verdict == "singular") << where;
        EXPECT_EQ(f.fit == FitStatus::separation, verdict == "separation") << where;
        // The comparison adds 1 or 0.
        defined += verdict == "defined";
        // With Firth's fits turned off the flag has to stay false, also in the separated rows.
        EXPECT_FALSE(f.firth) << where;
        // By default Firth's fits stand in exactly where the plain fit of
        // the samples called at both loci is separated.
        const std::string called = r.called_verdict;
        // The last argument is left to its default, so this also pins down what a caller gets
        // without naming a FirthUse.
        const PairFollowUp fallback = pair_follow_up(data, first, second, r.missing);
        // The deciding model is the one on the called samples, not the scan's. For rs5308242 with
        // rs7578698 under keep the scan's model is "defined", yet the 13 called samples are
        // separated, so firth must be true there.
        EXPECT_EQ(fallback.firth, called == "separation") << where;
        // Exact equality is right here because the same plain fit must have been used in both
        // runs. The condition is needed: in the other rows f.p_interaction is NaN, and NaN is not
        // equal even to itself.
        if (called == "defined") {
            EXPECT_EQ(fallback.p_interaction, f.p_interaction) << where;
        }
        // Firth's fits give a p-value for a separated pair but not for a singular one, so NaN
        // remains in exactly the singular rows.
        EXPECT_EQ(std::isnan(fallback.p_interaction), called == "singular") << where;
        // The status describes the scan's model, so it must not change when Firth's fits supply
        // the interaction's p-value.
        EXPECT_EQ(fallback.fit, f.fit) << where;
        // The choice of fit touches the interaction alone. Exact comparison works in each row,
        // since the table has a number for p_locus1 throughout.
        EXPECT_EQ(fallback.p_locus1, f.p_locus1) << where;
    }
    // Every kind of pair is among them.
    EXPECT_GT(defined, 0);
    // Being strictly below the number of rows means that at least one row is singular or
    // separated; this does not tell which of the two. The cast avoids comparing a signed count
    // with the unsigned std::size.
    EXPECT_LT(defined, static_cast<int>(std::size(REFERENCES)));
}

// The product term of the plain fit, on the samples called at both loci,
// against statsmodels:
// /usr/bin/python3 tests/stats/pair_follow_up_reference.py tests/data/fixtures/ge03d2/cut
//   rs7903146:rs2697133 rs9350372:rs2697133 rs7903146:rs6934167
TEST(PairFollowUp, TheProductTermsEstimateAndErrorAgreeWithAnIndependentFit) {
    // Estimate and error are checked apart from the p-value because the p-value does not determine
    // them. For rs7903146 with rs2697133 the ratio 0.8558 / 0.3582 is about 2.39, a two-sided
    // normal p-value of about 0.017, while the table above has 0.0104 for the same pair.
    struct ProductTerm {
        const char* first;
        const char* second;
        // The estimate is on the logistic scale, a change in log odds per unit of the product of
        // the two genotypes, so 0.8558 multiplies the odds by about 2.35.
        double estimate, standard_error;
    };
    // These pairs are "defined" on their called samples in the table above, so the plain fit has a
    // finite estimate to compare. A pair added here has to meet the same condition.
    const ProductTerm references[] = {
        {"rs7903146", "rs2697133", 0.8557926364306333, 0.3582253811720885},
        {"rs9350372", "rs2697133", 0.8575425740881598, 0.3641459230999384},
        {"rs7903146", "rs6934167", 1.9097633499961226, 1.0567557970360344},
    };
    GenotypeData data;
    std::string error;
    ASSERT_TRUE(succeeded(load_genotype_data(fixture(), data), error)) << error;
    for (const ProductTerm& r : references) {
        // Names the pair in each failure below, including the fatal one, without repeating it in
        // every message.
        SCOPED_TRACE(std::string(r.first) + " " + r.second);
        const int first = locus_named(data, r.first), second = locus_named(data, r.second);
        // Declared inside the loop so that each pair starts from zeros; counts left over from the
        // pair before would add to the next one.
        std::vector<uint32_t> counts(AIC_JOINT_CODES, 0);
        // The counts are built here sample by sample from the genotype codes, so the test checks
        // interaction_test without relying on the program's own counting of pairs.
        for (int s = 0; s < data.sample_count; ++s) {
            // The genotype codes are kept apart from their encoded form: the missing call is
            // recognised on the code, before encoding.
            const int g1 = genotype_code(data, first, s), g2 = genotype_code(data, second, s);
            // Dropping a sample with either call missing gives the complete-case counts that the
            // reference fit used. The index places the first locus above the second and the class
            // in the lowest bit: encoded genotypes 1 and 2 with class 1 give (1 << 2 | 2) * 2 + 1
            // = 13, and class 0 gives 12. Swapping the loci would leave the product term alone but
            // put the counts in other cells.
            if (g1 != MISSING_GENOTYPE && g2 != MISSING_GENOTYPE)
                ++counts[((encode_genotype(g1) << 2 | encode_genotype(g2)) * 2) + data.classes[s]];
        }
        // The diagnosis must come from the same counts as the test, since interaction_test takes
        // the fault as given to it. FirthUse::no keeps this to the plain maximum-likelihood fit
        // that the references come from; Firth's penalty would shift the estimate.
        const InteractionTest test = interaction_test(counts.data(), diagnose_design(counts.data()), FirthUse::no);
        // Fatal, because estimate and standard_error are worth comparing only for a defined test.
        ASSERT_TRUE(test.defined);
        EXPECT_TRUE(relatively_close(test.estimate, r.estimate, 1e-8)) << test.estimate;
        EXPECT_TRUE(relatively_close(test.standard_error, r.standard_error, 1e-8)) << test.standard_error;
    }
}

// The same pair is followed up with the fileset's map and again after the map is removed, so that
// the two results differ in the source of chromosome and position alone.
TEST(PairFollowUp, TheMapOfTheFilesetAndNoneForATable) {
    GenotypeData data;
    std::string error;
    ASSERT_TRUE(succeeded(load_genotype_data(fixture(), data), error)) << error;
    // Two loci on different chromosomes, so that a mix-up of first and second would show in the
    // chromosomes as well as in the positions.
    const int a = locus_named(data, "rs7903146"), b = locus_named(data, "rs6934167");
    const PairFollowUp f = pair_follow_up(data, a, b, AicMissing::keep);
    EXPECT_EQ(f.chrom1, "1");
    EXPECT_EQ(f.pos1, 1047389);
    EXPECT_EQ(f.chrom2, "3");
    EXPECT_EQ(f.pos2, 11813645);
    // Empty vectors stand for data that came without a map, such as a plain table. Genotypes,
    // names and classes stay in place, so the pair can still be followed up, and the code must not
    // index the emptied vectors.
    data.locus_chromosomes.clear();
    data.locus_positions.clear();
    const PairFollowUp unmapped = pair_follow_up(data, a, b, AicMissing::keep);
    // Without a map a chromosome is the empty string and a position is -1, which no real position
    // can be. One field of each locus is checked, the chromosome of the first and the position of
    // the second.
    EXPECT_EQ(unmapped.chrom1, "");
    EXPECT_EQ(unmapped.pos2, -1);
}

// The generator's loci of known make: the verdicts follow from how each was
// made, and the counts from the codes themselves.
TEST(PairFollowUp, TheGeneratorsConstantDuplicateAndRareLoci) {
    // The generator writes data.csv into this directory and the parser reads it from there, so the
    // directory has to outlive both steps.
    ScratchDir dir;
    // The fixed seed makes each run produce the same data. The numbers in the options are the
    // locus indexes used below: 1 constant, 3 a duplicate of 2, 5 rare, 6 and 7 planted; changing
    // one here means changing the branches that expect it.
    const ProgramRun generated =
        run_in(dir.path(), EPIFRONT_GENERATE_BIN,
               "--loci 8 --samples 300 --seed 3 --missing 0.1 --constant 1 --duplicate 2:3 --rare 5 --planted 6,7 "
               "> data.csv");
    // Fatal, so that a generator that failed is reported as such and not as a parse error on a
    // missing or partial file.
    ASSERT_EQ(generated.exit_status, 0);
    GenotypeData data;
    std::string error;
    ASSERT_TRUE(succeeded(parse_genotype_csv(dir.file("data.csv"), data), error)) << error;
    for (AicMissing missing : {AicMissing::keep, AicMissing::drop}) {
        // Eight loci give 28 unordered pairs, each visited once with a < b. The branches below
        // rely on that order when they ask for a == 2 and b == 3.
        for (int a = 0; a < data.locus_count; ++a)
            for (int b = a + 1; b < data.locus_count; ++b) {
                SCOPED_TRACE(std::to_string(a) + " " + std::to_string(b) +
                             (missing == AicMissing::drop ? " drop" : " keep"));
                const PairFollowUp f = pair_follow_up(data, a, b, missing);
                // An independent count to compare n_called with, made from the codes directly. It
                // has the same 64-bit type as the field.
                int64_t called = 0;
                // The && is evaluated before +=, so a sample adds 1 only when both calls are
                // present, under keep as well as drop.
                for (int s = 0; s < data.sample_count; ++s)
                    called += genotype_code(data, a, s) != MISSING_GENOTYPE && genotype_code(data, b, s) != MISSING_GENOTYPE;
                // Asked for under both treatments: keep changes the model of the scan, not the
                // number of samples called at both loci.
                EXPECT_EQ(f.n_called, called);
                // On the samples called at both loci, locus 1 is 0 in every
                // sample, locus 3 a copy of locus 2, locus 5 is 0 but in one
                // sample. (With keep, a missing call is a genotype of its
                // own, and the loci are not of that make.)
                const bool drop = missing == AicMissing::drop;
                // This branch has to come first. The pair 1, 5 is both constant and rare, and the
                // constant locus is the more exact verdict, so the looser check for locus 5 must
                // not catch it.
                if (drop && (a == 1 || b == 1)) {
                    EXPECT_EQ(f.fault, DesignFault::constant_locus);
                } else if (drop && a == 2 && b == 3) {
                    // For a copy, g2 = g1 in each remaining sample, so the design has the same
                    // column twice. Neither locus is constant, which is why a different fault from
                    // the one above is expected.
                    EXPECT_EQ(f.fault, DesignFault::locus_determines);
                } else if (drop && (a == 5 || b == 5)) {
                    // Only singularity is asked for, since the cause depends on the one sample
                    // that carries the rare genotype. If its partner call is missing, locus 5
                    // becomes constant. If it stays, with partner genotype v, the product equals v
                    // times locus 5 in every sample, so the product column adds nothing. The cast
                    // is there to print the enum as a number.
                    EXPECT_TRUE(is_singular(f.fault)) << static_cast<int>(f.fault);
                }
                // Checked under both treatments and for any pair that turns out singular, also
                // those without an expected cause above. Firth's fits are allowed in this run, yet
                // a singular design must still end without a p-value.
                if (is_singular(f.fault)) {
                    EXPECT_EQ(f.fit, FitStatus::singular);
                    EXPECT_TRUE(std::isnan(f.p_interaction));
                }
            }
        // Ordinary loci: a full-rank design whose classes overlap.
        const PairFollowUp planted = pair_follow_up(data, 6, 7, missing);
        // The counterpart to the degenerate pairs: a diagnosis that reported a fault for
        // everything would pass much of the loop above but fail here.
        EXPECT_EQ(planted.fault, DesignFault::none);
        EXPECT_FALSE(std::isnan(planted.p_interaction));
        // Locus 1 has the genotype 0 in every call, so its frequency is exactly 0 and no tolerance
        // is needed. Under keep this also shows that missing calls are not counted as alleles.
        EXPECT_EQ(pair_follow_up(data, 1, 4, missing).maf1, 0.0);
    }
}

// Small designs are written out cell by cell with the fault each must have. The numerical fit then
// serves as a second witness: sound designs must converge at moderate coefficients and separated
// ones must drift far out.
TEST(FitDiagnosis, NamesTheCauseAndAgreesWithTheConvergedFit) {
    struct Case {
        const char* what;
        // A cell reads as first genotype, second genotype, controls, cases: {2, 2, 0, 3} is three
        // cases and no control at genotypes 2 and 2. Genotype 3 is the missing code, which under
        // keep takes part as a value of its own. Combinations not listed are empty.
        std::vector<CellCount> cells;
        DesignFault fault;
    };
    // Eight of the nine called combinations, each with controls and cases. The ninth, (2, 2), is
    // left open so that the first two cases below can differ in that cell alone.
    const std::vector<CellCount> mixed_grid = {{0, 0, 30, 20}, {0, 1, 20, 20}, {0, 2, 5, 4}, {1, 0, 20, 25},
                                               {1, 1, 10, 15}, {1, 2, 3, 5},  {2, 0, 4, 6},  {2, 1, 3, 2}};
    // Adding a cell without controls does not separate this grid. A separating direction b0 + b1
    // g1 + b2 g2 + b3 g1 g2 must be 0 in each mixed cell: (0, 0) forces b0 = 0, then (0, 1) and
    // (1, 0) force b2 = 0 and b1 = 0, and (1, 1) forces b3 = 0, so nothing is left to lift the
    // corner.
    std::vector<CellCount> pure_corner = mixed_grid;
    pure_corner.push_back({2, 2, 0, 3});
    // The less obvious faults can be traced by hand. With cases only at high genotypes, g1 - 1 is
    // -1 in cells of controls, 0 in the mixed ones and 1 in cells of cases, so it separates. Where
    // g2 is 0, 0, 1 for g1 = 0, 1, 2, it is fixed by g1 though not the reverse. In the last case
    // g2 is 3 whenever g1 is not 0, so g1 g2 = 3 g1 in all five cells and four coefficients cannot
    // be told apart, although neither locus determines the other.
    const Case cases[] = {
        {"every cell holds both classes", [&] { auto c = mixed_grid; c.push_back({2, 2, 1, 2}); return c; }(),
         DesignFault::none},
        // Eight mixed cells pin all four coefficients: the pure cell cannot
        // be isolated, and the likelihood has its maximum.
        {"a corner cell of cases among eight mixed cells", pure_corner, DesignFault::none},
        // Four cells, four coefficients: the pure cell is isolated by g1*g2.
        {"a pure cell that the product term isolates", {{0, 0, 5, 5}, {0, 1, 4, 6}, {1, 0, 6, 4}, {1, 1, 0, 7}},
         DesignFault::separation},
        {"cases only at the high genotypes of the first locus",
         {{0, 0, 5, 0}, {0, 1, 4, 0}, {1, 0, 6, 3}, {1, 1, 2, 7}, {2, 0, 0, 4}, {2, 2, 0, 5}, {0, 2, 3, 0}},
         DesignFault::separation},
        {"every sample a case", {{0, 0, 0, 5}, {0, 1, 0, 6}, {1, 0, 0, 4}, {1, 1, 0, 7}, {2, 2, 0, 1}},
         DesignFault::separation},
        {"a constant first locus", {{1, 0, 5, 5}, {1, 1, 4, 6}, {1, 2, 6, 4}}, DesignFault::constant_locus},
        {"a locus missing in every sample (keep)", {{3, 0, 5, 5}, {3, 1, 4, 6}, {3, 2, 6, 4}},
         DesignFault::constant_locus},
        {"no sample at all", {}, DesignFault::constant_locus},
        {"perfect LD, g2 = 2 - g1", {{0, 2, 5, 5}, {1, 1, 4, 6}, {2, 0, 6, 4}}, DesignFault::locus_determines},
        {"g2 a function of g1 that is not one to one", {{0, 0, 5, 5}, {1, 0, 4, 6}, {2, 1, 6, 4}},
         DesignFault::locus_determines},
        {"the missing code pairs with every called genotype but one",
         {{3, 3, 8, 6}, {0, 3, 447, 434}, {0, 0, 7, 3}, {0, 2, 1, 2}, {1, 3, 24, 18}}, DesignFault::too_few_genotypes},
    };
    // The hand-made expectation is checked first; the later checks use the computed fault, so they
    // test that the diagnosis agrees with the fit even when the expectation itself fails.
    for (const Case& c : cases) {
        // Brings the cells into the joint-count layout that the diagnosis, the fit and the
        // interaction test all read.
        const std::vector<uint32_t> counts = joint_counts(c.cells);
        const DesignFault fault = diagnose_design(counts.data());
        EXPECT_EQ(fault, c.fault) << c.what;
        // Four coefficients make the full model: intercept, the two loci and their product. The
        // fit runs for singular designs too, but its coefficients are not judged there, since such
        // a design has no unique solution.
        const LogisticFit fit = fit_logistic_model(counts.data(), 4);
        // A likelihood with a maximum is reached at moderate coefficients;
        // without one the coefficients run off towards the boundary.
        double largest = 0;
        // The sign does not matter, as a coefficient may run off either way. A NaN coefficient
        // leaves the running maximum as it was, because std::max compares with < and that is false
        // for NaN.
        for (double b : fit.coefficients) largest = std::max(largest, std::fabs(b));
        // The bound of 10 is on the log-odds scale, odds of about 22000 to 1, far beyond what
        // mixed cells such as 30 against 20 (a log ratio of about 0.4) call for.
        if (fault == DesignFault::none) {
            EXPECT_TRUE(fit.converged && largest < 10) << c.what << ": " << largest;
        }
        // Only the size is asked for, not a failure to converge: the steps along a separating
        // direction do not have to end in a particular status.
        if (fault == DesignFault::separation) {
            EXPECT_GT(largest, 10) << c.what;
        }
        // No FirthUse is passed, and a separated design must come out undefined in that case. This
        // differs from pair_follow_up, whose default lets Firth's fits stand in.
        const InteractionTest test = interaction_test(counts.data(), fault);
        EXPECT_EQ(test.defined, fault == DesignFault::none) << c.what;
    }
}

// The same counts are judged with and without the product term, because a fault of the full model
// need not be one of the smaller model.
TEST(FitDiagnosis, TheModelWithoutTheProductTerm) {
    // Isolated by g1*g2 alone, so separated only with the product term.
    const std::vector<uint32_t> counts = joint_counts({{0, 0, 5, 5}, {0, 1, 4, 6}, {1, 0, 6, 4}, {1, 1, 0, 7}});
    // The product g1 g2 is 0 in the three mixed cells and 1 in the cell that holds only cases, so
    // its coefficient can grow without limit.
    EXPECT_EQ(diagnose_design(counts.data()), DesignFault::separation);
    // Without the product, a direction that is 0 in the mixed cells (0, 0), (0, 1) and (1, 0) has
    // all three coefficients 0, so it is 0 at (1, 1) as well and cannot separate the cases there.
    EXPECT_EQ(diagnose_main_effects_design(counts.data()), DesignFault::none);
    // Three coefficients leave the product out; the fit confirms the diagnosis by reaching its
    // maximum.
    EXPECT_TRUE(fit_logistic_model(counts.data(), 3).converged);
}

// A fault of the design overrides whatever the iteration reported, and the outcome decides only
// where the fault is none.
TEST(FitStatus, StructuralFaultsComeFirst) {
    // Stands for an AIC that is not a number.
    const double nan = std::nan("");
    struct Case {
        DesignFault fault;
        // Written in the rows as the AIC, the number of passes and whether the fit converged.
        AicFitOutcome outcome;
        FitStatus status;
    };
    // The rows vary one thing at a time. Without a fault, a NaN AIC means diverged whether the
    // passes are 7 or 30, and a finite one that did not converge means pass_limit. The last row is
    // the strongest test of precedence: the fit reports convergence with a finite AIC, and the
    // status must still be singular.
    const Case cases[] = {
        {DesignFault::none, {1234.5, 4, true}, FitStatus::converged},
        {DesignFault::none, {1234.5, 30, false}, FitStatus::pass_limit},
        {DesignFault::none, {nan, 7, false}, FitStatus::diverged},
        {DesignFault::none, {nan, 30, false}, FitStatus::diverged},
        {DesignFault::separation, {1290.7, 30, false}, FitStatus::separation},
        {DesignFault::separation, {nan, 12, false}, FitStatus::separation},
        {DesignFault::constant_locus, {26.0, 1, false}, FitStatus::singular},
        {DesignFault::locus_determines, {nan, 3, false}, FitStatus::singular},
        {DesignFault::too_few_genotypes, {1000.0, 5, true}, FitStatus::singular},
    };
    // The message prints the expected status by name, which identifies the row less precisely
    // where several rows share a status.
    for (const Case& c : cases) EXPECT_EQ(fit_status(c.fault, c.outcome), c.status) << fit_status_name(c.status);
}

}  // namespace
