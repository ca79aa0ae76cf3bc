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

namespace {

// tests/data/fixtures/ge03d2/cut: 13 SNPs of ge03d2 (r-cran-genabel.data),
// 950 samples: a strong single-locus effect (rs7903146), separated pairs, a
// monomorphic SNP (rs6791867), a pair in perfect LD on its called samples
// (rs5308242, rs8059824), SNPs with 95% to 99% of their calls missing.
std::string fixture() { return std::string(EPIFRONT_SOURCE_DIR) + "/tests/data/fixtures/ge03d2/cut.bed"; }

struct Reference {
    const char* first;
    const char* second;
    AicMissing missing;
    int64_t n_called;
    double maf1, maf2, p_locus1, p_locus2;
    double p_interaction;  // NAN where the model is singular or separated
    const char* verdict;   // "defined", "singular" or "separation"
};

// /usr/bin/python3 tests/stats/pair_follow_up_reference.py tests/data/fixtures/ge03d2/cut
// (Debian 12: python3-statsmodels 0.13.5, python3-scipy 1.10.1)
const Reference REFERENCES[] = {
    {"rs5308242", "rs8059824", AicMissing::keep, 929, 0.20053191489361702, 0.19936034115138593, 0.3508492772831131, 0.20508111157068218, 0.10054146081057214, "defined"},
    {"rs5308242", "rs8059824", AicMissing::drop, 929, 0.20053191489361702, 0.19936034115138593, 0.3508492772831131, 0.20508111157068218, NAN, "singular"},
    {"rs5308242", "rs7903146", AicMissing::keep, 932, 0.20053191489361702, 0.13617021276595745, 0.3508492772831131, 1.045121693649542e-06, 0.21706770135270598, "defined"},
    {"rs5308242", "rs7903146", AicMissing::drop, 932, 0.20053191489361702, 0.13617021276595745, 0.3508492772831131, 1.045121693649542e-06, 0.8561717093128506, "defined"},
    {"rs5308242", "rs9350372", AicMissing::keep, 927, 0.20053191489361702, 0.07470651013874066, 0.3508492772831131, 1.8264439787935995e-07, 0.22250666818458598, "defined"},
    {"rs5308242", "rs9350372", AicMissing::drop, 927, 0.20053191489361702, 0.07470651013874066, 0.3508492772831131, 1.8264439787935995e-07, 0.6617425275428314, "defined"},
    {"rs5308242", "rs6791867", AicMissing::keep, 926, 0.20053191489361702, 0.0, 0.3508492772831131, 1.0, 0.6825034514871793, "defined"},
    {"rs5308242", "rs6791867", AicMissing::drop, 926, 0.20053191489361702, 0.0, 0.3508492772831131, 1.0, NAN, "singular"},
    {"rs5308242", "rs1287571", AicMissing::keep, 929, 0.20053191489361702, 0.019189765458422176, 0.3508492772831131, 0.61480021956054, 0.39037256053204217, "defined"},
    {"rs5308242", "rs1287571", AicMissing::drop, 929, 0.20053191489361702, 0.019189765458422176, 0.3508492772831131, 0.61480021956054, 0.2212605009586988, "defined"},
    {"rs5308242", "rs1016877", AicMissing::keep, 927, 0.20053191489361702, 0.022435897435897436, 0.3508492772831131, 0.7309762732463493, 0.8836425282758452, "defined"},
    {"rs5308242", "rs1016877", AicMissing::drop, 927, 0.20053191489361702, 0.022435897435897436, 0.3508492772831131, 0.7309762732463493, 0.877461739941577, "defined"},
    {"rs5308242", "rs5727555", AicMissing::keep, 930, 0.20053191489361702, 0.030351437699680517, 0.3508492772831131, 0.6225248634337925, 0.4387217848462348, "defined"},
    {"rs5308242", "rs5727555", AicMissing::drop, 930, 0.20053191489361702, 0.030351437699680517, 0.3508492772831131, 0.6225248634337925, 0.8894033052296483, "defined"},
    {"rs5308242", "rs2697133", AicMissing::keep, 924, 0.20053191489361702, 0.09334763948497854, 0.3508492772831131, 1.1500748822207422e-06, 0.7628166232919054, "defined"},
    {"rs5308242", "rs2697133", AicMissing::drop, 924, 0.20053191489361702, 0.09334763948497854, 0.3508492772831131, 1.1500748822207422e-06, 0.29978198935640166, "defined"},
    {"rs5308242", "rs8859182", AicMissing::keep, 33, 0.20053191489361702, 0.1323529411764706, 0.3508492772831131, 0.9418565829700152, 0.4735408202359822, "defined"},
    {"rs5308242", "rs8859182", AicMissing::drop, 33, 0.20053191489361702, 0.1323529411764706, 0.3508492772831131, 0.9418565829700152, 0.41762217885956743, "defined"},
    {"rs5308242", "rs70099", AicMissing::keep, 928, 0.20053191489361702, 0.0736392742796158, 0.3508492772831131, 3.6553500448826816e-05, 0.5055642915129899, "defined"},
    {"rs5308242", "rs70099", AicMissing::drop, 928, 0.20053191489361702, 0.0736392742796158, 0.3508492772831131, 3.6553500448826816e-05, 0.45926860255066837, "defined"},
    {"rs5308242", "rs7578698", AicMissing::keep, 13, 0.20053191489361702, 0.23076923076923078, 0.3508492772831131, 0.5192256734784985, 0.7185659907795123, "defined"},
    {"rs5308242", "rs7578698", AicMissing::drop, 13, 0.20053191489361702, 0.23076923076923078, 0.3508492772831131, 0.5192256734784985, NAN, "separation"},
    {"rs5308242", "rs6934167", AicMissing::keep, 934, 0.20053191489361702, 0.05201698513800425, 0.3508492772831131, 1.1563765986732692e-07, 0.216279489010104, "defined"},
    {"rs5308242", "rs6934167", AicMissing::drop, 934, 0.20053191489361702, 0.05201698513800425, 0.3508492772831131, 1.1563765986732692e-07, 0.9278742256907918, "defined"},
    {"rs8059824", "rs7903146", AicMissing::keep, 929, 0.19936034115138593, 0.13617021276595745, 0.20508111157068218, 1.045121693649542e-06, 0.9075301875415117, "defined"},
    {"rs8059824", "rs7903146", AicMissing::drop, 929, 0.19936034115138593, 0.13617021276595745, 0.20508111157068218, 1.045121693649542e-06, 0.9888589660203481, "defined"},
    {"rs8059824", "rs9350372", AicMissing::keep, 925, 0.19936034115138593, 0.07470651013874066, 0.20508111157068218, 1.8264439787935995e-07, 0.20478786528504953, "defined"},
    {"rs8059824", "rs9350372", AicMissing::drop, 925, 0.19936034115138593, 0.07470651013874066, 0.20508111157068218, 1.8264439787935995e-07, 0.5712122288036885, "defined"},
    {"rs8059824", "rs6791867", AicMissing::keep, 924, 0.19936034115138593, 0.0, 0.20508111157068218, 1.0, 0.6883631207782739, "defined"},
    {"rs8059824", "rs6791867", AicMissing::drop, 924, 0.19936034115138593, 0.0, 0.20508111157068218, 1.0, NAN, "singular"},
    {"rs8059824", "rs1287571", AicMissing::keep, 927, 0.19936034115138593, 0.019189765458422176, 0.20508111157068218, 0.61480021956054, 0.5968297125712176, "defined"},
    {"rs8059824", "rs1287571", AicMissing::drop, 927, 0.19936034115138593, 0.019189765458422176, 0.20508111157068218, 0.61480021956054, 0.2960683805837123, "defined"},
    {"rs8059824", "rs1016877", AicMissing::keep, 925, 0.19936034115138593, 0.022435897435897436, 0.20508111157068218, 0.7309762732463493, 0.904982591370354, "defined"},
    {"rs8059824", "rs1016877", AicMissing::drop, 925, 0.19936034115138593, 0.022435897435897436, 0.20508111157068218, 0.7309762732463493, 0.752963641653193, "defined"},
    {"rs8059824", "rs5727555", AicMissing::keep, 928, 0.19936034115138593, 0.030351437699680517, 0.20508111157068218, 0.6225248634337925, 0.8668389257664899, "defined"},
    {"rs8059824", "rs5727555", AicMissing::drop, 928, 0.19936034115138593, 0.030351437699680517, 0.20508111157068218, 0.6225248634337925, 0.7805729714675803, "defined"},
    {"rs8059824", "rs2697133", AicMissing::keep, 921, 0.19936034115138593, 0.09334763948497854, 0.20508111157068218, 1.1500748822207422e-06, 0.22951772176683616, "defined"},
    {"rs8059824", "rs2697133", AicMissing::drop, 921, 0.19936034115138593, 0.09334763948497854, 0.20508111157068218, 1.1500748822207422e-06, 0.13894071924202603, "defined"},
    {"rs8059824", "rs8859182", AicMissing::keep, 34, 0.19936034115138593, 0.1323529411764706, 0.20508111157068218, 0.9418565829700152, 0.9373564337268093, "defined"},
    {"rs8059824", "rs8859182", AicMissing::drop, 34, 0.19936034115138593, 0.1323529411764706, 0.20508111157068218, 0.9418565829700152, 0.39489058128334986, "defined"},
    {"rs8059824", "rs70099", AicMissing::keep, 926, 0.19936034115138593, 0.0736392742796158, 0.20508111157068218, 3.6553500448826816e-05, 0.8347128210774706, "defined"},
    {"rs8059824", "rs70099", AicMissing::drop, 926, 0.19936034115138593, 0.0736392742796158, 0.20508111157068218, 3.6553500448826816e-05, 0.6943523332303252, "defined"},
    {"rs8059824", "rs7578698", AicMissing::keep, 13, 0.19936034115138593, 0.23076923076923078, 0.20508111157068218, 0.5192256734784985, 0.7220117429517148, "defined"},
    {"rs8059824", "rs7578698", AicMissing::drop, 13, 0.19936034115138593, 0.23076923076923078, 0.20508111157068218, 0.5192256734784985, NAN, "separation"},
    {"rs8059824", "rs6934167", AicMissing::keep, 931, 0.19936034115138593, 0.05201698513800425, 0.20508111157068218, 1.1563765986732692e-07, 0.17886246666526823, "defined"},
    {"rs8059824", "rs6934167", AicMissing::drop, 931, 0.19936034115138593, 0.05201698513800425, 0.20508111157068218, 1.1563765986732692e-07, 0.9924192703977187, "defined"},
    {"rs7903146", "rs9350372", AicMissing::keep, 928, 0.13617021276595745, 0.07470651013874066, 1.045121693649542e-06, 1.8264439787935995e-07, 0.29074211108052, "defined"},
    {"rs7903146", "rs9350372", AicMissing::drop, 928, 0.13617021276595745, 0.07470651013874066, 1.045121693649542e-06, 1.8264439787935995e-07, 0.6978663343526006, "defined"},
    {"rs7903146", "rs6791867", AicMissing::keep, 926, 0.13617021276595745, 0.0, 1.045121693649542e-06, 1.0, 0.5789564585577989, "defined"},
    {"rs7903146", "rs6791867", AicMissing::drop, 926, 0.13617021276595745, 0.0, 1.045121693649542e-06, 1.0, NAN, "singular"},
    {"rs7903146", "rs1287571", AicMissing::keep, 930, 0.13617021276595745, 0.019189765458422176, 1.045121693649542e-06, 0.61480021956054, 0.02520844585885683, "defined"},
    {"rs7903146", "rs1287571", AicMissing::drop, 930, 0.13617021276595745, 0.019189765458422176, 1.045121693649542e-06, 0.61480021956054, 0.9022752624947848, "defined"},
    {"rs7903146", "rs1016877", AicMissing::keep, 928, 0.13617021276595745, 0.022435897435897436, 1.045121693649542e-06, 0.7309762732463493, 0.009390167222512368, "defined"},
    {"rs7903146", "rs1016877", AicMissing::drop, 928, 0.13617021276595745, 0.022435897435897436, 1.045121693649542e-06, 0.7309762732463493, 0.40707813328591125, "defined"},
    {"rs7903146", "rs5727555", AicMissing::keep, 930, 0.13617021276595745, 0.030351437699680517, 1.045121693649542e-06, 0.6225248634337925, 0.2063766829987952, "defined"},
    {"rs7903146", "rs5727555", AicMissing::drop, 930, 0.13617021276595745, 0.030351437699680517, 1.045121693649542e-06, 0.6225248634337925, 0.9991695794405806, "defined"},
    {"rs7903146", "rs2697133", AicMissing::keep, 924, 0.13617021276595745, 0.09334763948497854, 1.045121693649542e-06, 1.1500748822207422e-06, 8.812072686380522e-05, "defined"},
    {"rs7903146", "rs2697133", AicMissing::drop, 924, 0.13617021276595745, 0.09334763948497854, 1.045121693649542e-06, 1.1500748822207422e-06, 0.010400188496188904, "defined"},
    {"rs7903146", "rs8859182", AicMissing::keep, 34, 0.13617021276595745, 0.1323529411764706, 1.045121693649542e-06, 0.9418565829700152, 0.1575582720074204, "defined"},
    {"rs7903146", "rs8859182", AicMissing::drop, 34, 0.13617021276595745, 0.1323529411764706, 1.045121693649542e-06, 0.9418565829700152, NAN, "separation"},
    {"rs7903146", "rs70099", AicMissing::keep, 928, 0.13617021276595745, 0.0736392742796158, 1.045121693649542e-06, 3.6553500448826816e-05, 0.14942748209236004, "defined"},
    {"rs7903146", "rs70099", AicMissing::drop, 928, 0.13617021276595745, 0.0736392742796158, 1.045121693649542e-06, 3.6553500448826816e-05, 0.9452045754224538, "defined"},
    {"rs7903146", "rs7578698", AicMissing::keep, 13, 0.13617021276595745, 0.23076923076923078, 1.045121693649542e-06, 0.5192256734784985, 0.9775462492861058, "defined"},
    {"rs7903146", "rs7578698", AicMissing::drop, 13, 0.13617021276595745, 0.23076923076923078, 1.045121693649542e-06, 0.5192256734784985, NAN, "singular"},
    {"rs7903146", "rs6934167", AicMissing::keep, 934, 0.13617021276595745, 0.05201698513800425, 1.045121693649542e-06, 1.1563765986732692e-07, 0.0002636726090235538, "defined"},
    {"rs7903146", "rs6934167", AicMissing::drop, 934, 0.13617021276595745, 0.05201698513800425, 1.045121693649542e-06, 1.1563765986732692e-07, 0.012490445963673779, "defined"},
    {"rs9350372", "rs6791867", AicMissing::keep, 923, 0.07470651013874066, 0.0, 1.8264439787935995e-07, 1.0, NAN, "separation"},
    {"rs9350372", "rs6791867", AicMissing::drop, 923, 0.07470651013874066, 0.0, 1.8264439787935995e-07, 1.0, NAN, "singular"},
    {"rs9350372", "rs1287571", AicMissing::keep, 926, 0.07470651013874066, 0.019189765458422176, 1.8264439787935995e-07, 0.61480021956054, 0.6961668837950017, "defined"},
    {"rs9350372", "rs1287571", AicMissing::drop, 926, 0.07470651013874066, 0.019189765458422176, 1.8264439787935995e-07, 0.61480021956054, 0.4831145156938049, "defined"},
    {"rs9350372", "rs1016877", AicMissing::keep, 924, 0.07470651013874066, 0.022435897435897436, 1.8264439787935995e-07, 0.7309762732463493, 0.7252148951965467, "defined"},
    {"rs9350372", "rs1016877", AicMissing::drop, 924, 0.07470651013874066, 0.022435897435897436, 1.8264439787935995e-07, 0.7309762732463493, 0.5350090765232849, "defined"},
    {"rs9350372", "rs5727555", AicMissing::keep, 926, 0.07470651013874066, 0.030351437699680517, 1.8264439787935995e-07, 0.6225248634337925, 0.18363373284385964, "defined"},
    {"rs9350372", "rs5727555", AicMissing::drop, 926, 0.07470651013874066, 0.030351437699680517, 1.8264439787935995e-07, 0.6225248634337925, NAN, "separation"},
    {"rs9350372", "rs2697133", AicMissing::keep, 920, 0.07470651013874066, 0.09334763948497854, 1.8264439787935995e-07, 1.1500748822207422e-06, 0.036433120883438495, "defined"},
    {"rs9350372", "rs2697133", AicMissing::drop, 920, 0.07470651013874066, 0.09334763948497854, 1.8264439787935995e-07, 1.1500748822207422e-06, 0.0034947306660443513, "defined"},
    {"rs9350372", "rs8859182", AicMissing::keep, 34, 0.07470651013874066, 0.1323529411764706, 1.8264439787935995e-07, 0.9418565829700152, NAN, "separation"},
    {"rs9350372", "rs8859182", AicMissing::drop, 34, 0.07470651013874066, 0.1323529411764706, 1.8264439787935995e-07, 0.9418565829700152, NAN, "separation"},
    {"rs9350372", "rs70099", AicMissing::keep, 924, 0.07470651013874066, 0.0736392742796158, 1.8264439787935995e-07, 3.6553500448826816e-05, 0.8450788035598495, "defined"},
    {"rs9350372", "rs70099", AicMissing::drop, 924, 0.07470651013874066, 0.0736392742796158, 1.8264439787935995e-07, 3.6553500448826816e-05, 0.6011202492215522, "defined"},
    {"rs9350372", "rs7578698", AicMissing::keep, 12, 0.07470651013874066, 0.23076923076923078, 1.8264439787935995e-07, 0.5192256734784985, NAN, "separation"},
    {"rs9350372", "rs7578698", AicMissing::drop, 12, 0.07470651013874066, 0.23076923076923078, 1.8264439787935995e-07, 0.5192256734784985, NAN, "separation"},
    {"rs9350372", "rs6934167", AicMissing::keep, 929, 0.07470651013874066, 0.05201698513800425, 1.8264439787935995e-07, 1.1563765986732692e-07, 0.03661718059990219, "defined"},
    {"rs9350372", "rs6934167", AicMissing::drop, 929, 0.07470651013874066, 0.05201698513800425, 1.8264439787935995e-07, 1.1563765986732692e-07, 0.0596925805556144, "defined"},
    {"rs6791867", "rs1287571", AicMissing::keep, 924, 0.0, 0.019189765458422176, 1.0, 0.61480021956054, NAN, "separation"},
    {"rs6791867", "rs1287571", AicMissing::drop, 924, 0.0, 0.019189765458422176, 1.0, 0.61480021956054, NAN, "singular"},
    {"rs6791867", "rs1016877", AicMissing::keep, 922, 0.0, 0.022435897435897436, 1.0, 0.7309762732463493, NAN, "singular"},
    {"rs6791867", "rs1016877", AicMissing::drop, 922, 0.0, 0.022435897435897436, 1.0, 0.7309762732463493, NAN, "singular"},
    {"rs6791867", "rs5727555", AicMissing::keep, 925, 0.0, 0.030351437699680517, 1.0, 0.6225248634337925, NAN, "singular"},
    {"rs6791867", "rs5727555", AicMissing::drop, 925, 0.0, 0.030351437699680517, 1.0, 0.6225248634337925, NAN, "singular"},
    {"rs6791867", "rs2697133", AicMissing::keep, 918, 0.0, 0.09334763948497854, 1.0, 1.1500748822207422e-06, NAN, "separation"},
    {"rs6791867", "rs2697133", AicMissing::drop, 918, 0.0, 0.09334763948497854, 1.0, 1.1500748822207422e-06, NAN, "singular"},
    {"rs6791867", "rs8859182", AicMissing::keep, 33, 0.0, 0.1323529411764706, 1.0, 0.9418565829700152, NAN, "separation"},
    {"rs6791867", "rs8859182", AicMissing::drop, 33, 0.0, 0.1323529411764706, 1.0, 0.9418565829700152, NAN, "singular"},
    {"rs6791867", "rs70099", AicMissing::keep, 923, 0.0, 0.0736392742796158, 1.0, 3.6553500448826816e-05, 0.8982626222240819, "defined"},
    {"rs6791867", "rs70099", AicMissing::drop, 923, 0.0, 0.0736392742796158, 1.0, 3.6553500448826816e-05, NAN, "singular"},
    {"rs6791867", "rs7578698", AicMissing::keep, 13, 0.0, 0.23076923076923078, 1.0, 0.5192256734784985, NAN, "singular"},
    {"rs6791867", "rs7578698", AicMissing::drop, 13, 0.0, 0.23076923076923078, 1.0, 0.5192256734784985, NAN, "singular"},
    {"rs6791867", "rs6934167", AicMissing::keep, 929, 0.0, 0.05201698513800425, 1.0, 1.1563765986732692e-07, NAN, "separation"},
    {"rs6791867", "rs6934167", AicMissing::drop, 929, 0.0, 0.05201698513800425, 1.0, 1.1563765986732692e-07, NAN, "singular"},
    {"rs1287571", "rs1016877", AicMissing::keep, 927, 0.019189765458422176, 0.022435897435897436, 0.61480021956054, 0.7309762732463493, 0.011459862021316186, "defined"},
    {"rs1287571", "rs1016877", AicMissing::drop, 927, 0.019189765458422176, 0.022435897435897436, 0.61480021956054, 0.7309762732463493, NAN, "separation"},
    {"rs1287571", "rs5727555", AicMissing::keep, 927, 0.019189765458422176, 0.030351437699680517, 0.61480021956054, 0.6225248634337925, NAN, "separation"},
    {"rs1287571", "rs5727555", AicMissing::drop, 927, 0.019189765458422176, 0.030351437699680517, 0.61480021956054, 0.6225248634337925, NAN, "separation"},
    {"rs1287571", "rs2697133", AicMissing::keep, 921, 0.019189765458422176, 0.09334763948497854, 0.61480021956054, 1.1500748822207422e-06, 0.8831046546484425, "defined"},
    {"rs1287571", "rs2697133", AicMissing::drop, 921, 0.019189765458422176, 0.09334763948497854, 0.61480021956054, 1.1500748822207422e-06, 0.7267520900604001, "defined"},
    {"rs1287571", "rs8859182", AicMissing::keep, 34, 0.019189765458422176, 0.1323529411764706, 0.61480021956054, 0.9418565829700152, 0.9801606998582352, "defined"},
    {"rs1287571", "rs8859182", AicMissing::drop, 34, 0.019189765458422176, 0.1323529411764706, 0.61480021956054, 0.9418565829700152, NAN, "singular"},
    {"rs1287571", "rs70099", AicMissing::keep, 926, 0.019189765458422176, 0.0736392742796158, 0.61480021956054, 3.6553500448826816e-05, 0.4740335168653568, "defined"},
    {"rs1287571", "rs70099", AicMissing::drop, 926, 0.019189765458422176, 0.0736392742796158, 0.61480021956054, 3.6553500448826816e-05, 0.49416445870812764, "defined"},
    {"rs1287571", "rs7578698", AicMissing::keep, 13, 0.019189765458422176, 0.23076923076923078, 0.61480021956054, 0.5192256734784985, NAN, "singular"},
    {"rs1287571", "rs7578698", AicMissing::drop, 13, 0.019189765458422176, 0.23076923076923078, 0.61480021956054, 0.5192256734784985, NAN, "singular"},
    {"rs1287571", "rs6934167", AicMissing::keep, 931, 0.019189765458422176, 0.05201698513800425, 0.61480021956054, 1.1563765986732692e-07, NAN, "separation"},
    {"rs1287571", "rs6934167", AicMissing::drop, 931, 0.019189765458422176, 0.05201698513800425, 0.61480021956054, 1.1563765986732692e-07, NAN, "separation"},
    {"rs1016877", "rs5727555", AicMissing::keep, 925, 0.022435897435897436, 0.030351437699680517, 0.7309762732463493, 0.6225248634337925, 0.5931934837251994, "defined"},
    {"rs1016877", "rs5727555", AicMissing::drop, 925, 0.022435897435897436, 0.030351437699680517, 0.7309762732463493, 0.6225248634337925, NAN, "separation"},
    {"rs1016877", "rs2697133", AicMissing::keep, 919, 0.022435897435897436, 0.09334763948497854, 0.7309762732463493, 1.1500748822207422e-06, 0.2489861755350999, "defined"},
    {"rs1016877", "rs2697133", AicMissing::drop, 919, 0.022435897435897436, 0.09334763948497854, 0.7309762732463493, 1.1500748822207422e-06, 0.7658186580826727, "defined"},
    {"rs1016877", "rs8859182", AicMissing::keep, 34, 0.022435897435897436, 0.1323529411764706, 0.7309762732463493, 0.9418565829700152, NAN, "separation"},
    {"rs1016877", "rs8859182", AicMissing::drop, 34, 0.022435897435897436, 0.1323529411764706, 0.7309762732463493, 0.9418565829700152, NAN, "singular"},
    {"rs1016877", "rs70099", AicMissing::keep, 924, 0.022435897435897436, 0.0736392742796158, 0.7309762732463493, 3.6553500448826816e-05, 0.5374429629642248, "defined"},
    {"rs1016877", "rs70099", AicMissing::drop, 924, 0.022435897435897436, 0.0736392742796158, 0.7309762732463493, 3.6553500448826816e-05, 0.3052748178559582, "defined"},
    {"rs1016877", "rs7578698", AicMissing::keep, 13, 0.022435897435897436, 0.23076923076923078, 0.7309762732463493, 0.5192256734784985, NAN, "singular"},
    {"rs1016877", "rs7578698", AicMissing::drop, 13, 0.022435897435897436, 0.23076923076923078, 0.7309762732463493, 0.5192256734784985, NAN, "singular"},
    {"rs1016877", "rs6934167", AicMissing::keep, 929, 0.022435897435897436, 0.05201698513800425, 0.7309762732463493, 1.1563765986732692e-07, 0.4804750277505403, "defined"},
    {"rs1016877", "rs6934167", AicMissing::drop, 929, 0.022435897435897436, 0.05201698513800425, 0.7309762732463493, 1.1563765986732692e-07, 0.45945210817953674, "defined"},
    {"rs5727555", "rs2697133", AicMissing::keep, 922, 0.030351437699680517, 0.09334763948497854, 0.6225248634337925, 1.1500748822207422e-06, 0.8329369663138387, "defined"},
    {"rs5727555", "rs2697133", AicMissing::drop, 922, 0.030351437699680517, 0.09334763948497854, 0.6225248634337925, 1.1500748822207422e-06, 0.1489129658794139, "defined"},
    {"rs5727555", "rs8859182", AicMissing::keep, 33, 0.030351437699680517, 0.1323529411764706, 0.6225248634337925, 0.9418565829700152, NAN, "separation"},
    {"rs5727555", "rs8859182", AicMissing::drop, 33, 0.030351437699680517, 0.1323529411764706, 0.6225248634337925, 0.9418565829700152, NAN, "singular"},
    {"rs5727555", "rs70099", AicMissing::keep, 926, 0.030351437699680517, 0.0736392742796158, 0.6225248634337925, 3.6553500448826816e-05, 0.06921619997067312, "defined"},
    {"rs5727555", "rs70099", AicMissing::drop, 926, 0.030351437699680517, 0.0736392742796158, 0.6225248634337925, 3.6553500448826816e-05, 0.24918467620702395, "defined"},
    {"rs5727555", "rs7578698", AicMissing::keep, 13, 0.030351437699680517, 0.23076923076923078, 0.6225248634337925, 0.5192256734784985, NAN, "singular"},
    {"rs5727555", "rs7578698", AicMissing::drop, 13, 0.030351437699680517, 0.23076923076923078, 0.6225248634337925, 0.5192256734784985, NAN, "singular"},
    {"rs5727555", "rs6934167", AicMissing::keep, 932, 0.030351437699680517, 0.05201698513800425, 0.6225248634337925, 1.1563765986732692e-07, 0.47486192721625065, "defined"},
    {"rs5727555", "rs6934167", AicMissing::drop, 932, 0.030351437699680517, 0.05201698513800425, 0.6225248634337925, 1.1563765986732692e-07, NAN, "separation"},
    {"rs2697133", "rs8859182", AicMissing::keep, 32, 0.09334763948497854, 0.1323529411764706, 1.1500748822207422e-06, 0.9418565829700152, 0.25470380367385237, "defined"},
    {"rs2697133", "rs8859182", AicMissing::drop, 32, 0.09334763948497854, 0.1323529411764706, 1.1500748822207422e-06, 0.9418565829700152, 0.2386047887394646, "defined"},
    {"rs2697133", "rs70099", AicMissing::keep, 919, 0.09334763948497854, 0.0736392742796158, 1.1500748822207422e-06, 3.6553500448826816e-05, 0.46456213543596614, "defined"},
    {"rs2697133", "rs70099", AicMissing::drop, 919, 0.09334763948497854, 0.0736392742796158, 1.1500748822207422e-06, 3.6553500448826816e-05, 0.2554883062473798, "defined"},
    {"rs2697133", "rs7578698", AicMissing::keep, 13, 0.09334763948497854, 0.23076923076923078, 1.1500748822207422e-06, 0.5192256734784985, NAN, "separation"},
    {"rs2697133", "rs7578698", AicMissing::drop, 13, 0.09334763948497854, 0.23076923076923078, 1.1500748822207422e-06, 0.5192256734784985, NAN, "separation"},
    {"rs2697133", "rs6934167", AicMissing::keep, 925, 0.09334763948497854, 0.05201698513800425, 1.1500748822207422e-06, 1.1563765986732692e-07, 0.03967996669250014, "defined"},
    {"rs2697133", "rs6934167", AicMissing::drop, 925, 0.09334763948497854, 0.05201698513800425, 1.1500748822207422e-06, 1.1563765986732692e-07, 0.033031796482351564, "defined"},
    {"rs8859182", "rs70099", AicMissing::keep, 33, 0.1323529411764706, 0.0736392742796158, 0.9418565829700152, 3.6553500448826816e-05, 0.7024863884522129, "defined"},
    {"rs8859182", "rs70099", AicMissing::drop, 33, 0.1323529411764706, 0.0736392742796158, 0.9418565829700152, 3.6553500448826816e-05, NAN, "singular"},
    {"rs8859182", "rs7578698", AicMissing::keep, 0, 0.1323529411764706, 0.23076923076923078, 0.9418565829700152, 0.5192256734784985, NAN, "singular"},
    {"rs8859182", "rs7578698", AicMissing::drop, 0, 0.1323529411764706, 0.23076923076923078, 0.9418565829700152, 0.5192256734784985, NAN, "singular"},
    {"rs8859182", "rs6934167", AicMissing::keep, 33, 0.1323529411764706, 0.05201698513800425, 0.9418565829700152, 1.1563765986732692e-07, 0.08078106035364441, "defined"},
    {"rs8859182", "rs6934167", AicMissing::drop, 33, 0.1323529411764706, 0.05201698513800425, 0.9418565829700152, 1.1563765986732692e-07, NAN, "separation"},
    {"rs70099", "rs7578698", AicMissing::keep, 13, 0.0736392742796158, 0.23076923076923078, 3.6553500448826816e-05, 0.5192256734784985, NAN, "separation"},
    {"rs70099", "rs7578698", AicMissing::drop, 13, 0.0736392742796158, 0.23076923076923078, 3.6553500448826816e-05, 0.5192256734784985, NAN, "singular"},
    {"rs70099", "rs6934167", AicMissing::keep, 930, 0.0736392742796158, 0.05201698513800425, 3.6553500448826816e-05, 1.1563765986732692e-07, 0.5696890496586149, "defined"},
    {"rs70099", "rs6934167", AicMissing::drop, 930, 0.0736392742796158, 0.05201698513800425, 3.6553500448826816e-05, 1.1563765986732692e-07, 0.9614378394411225, "defined"},
    {"rs7578698", "rs6934167", AicMissing::keep, 13, 0.23076923076923078, 0.05201698513800425, 0.5192256734784985, 1.1563765986732692e-07, NAN, "singular"},
    {"rs7578698", "rs6934167", AicMissing::drop, 13, 0.23076923076923078, 0.05201698513800425, 0.5192256734784985, 1.1563765986732692e-07, NAN, "singular"},
};

bool relatively_close(double actual, double expected, double tolerance) {
    if (std::isnan(expected) || std::isnan(actual)) return std::isnan(expected) && std::isnan(actual);
    return std::fabs(actual - expected) <= tolerance * std::fabs(expected);
}

int locus_named(const GenotypeData& data, const std::string& name) {
    for (int locus = 0; locus < data.locus_count; ++locus)
        if (data.locus_names[locus] == name) return locus;
    return -1;
}

TEST(PairFollowUp, AgreeWithAnIndependentFitOnPublicData) {
    GenotypeData data;
    std::string error;
    ASSERT_TRUE(load_genotype_data(fixture(), data, error)) << error;
    int defined = 0;
    for (const Reference& r : REFERENCES) {
        const int first = locus_named(data, r.first), second = locus_named(data, r.second);
        ASSERT_TRUE(first >= 0 && first < second);
        const PairFollowUp f = pair_follow_up(data, first, second, r.missing);
        const std::string where = std::string(r.first) + " " + r.second +
                                  (r.missing == AicMissing::drop ? " drop" : " keep");
        EXPECT_EQ(f.first, first);
        EXPECT_EQ(f.second, second);
        EXPECT_EQ(f.n_called, r.n_called) << where;
        EXPECT_TRUE(relatively_close(f.maf1, r.maf1, 1e-14)) << where;
        EXPECT_TRUE(relatively_close(f.maf2, r.maf2, 1e-14)) << where;
        EXPECT_TRUE(relatively_close(f.p_locus1, r.p_locus1, 1e-8)) << where << ": " << f.p_locus1;
        EXPECT_TRUE(relatively_close(f.p_locus2, r.p_locus2, 1e-8)) << where << ": " << f.p_locus2;
        EXPECT_TRUE(relatively_close(f.p_interaction, r.p_interaction, 1e-8))
            << where << ": " << f.p_interaction << " against " << r.p_interaction;
        const std::string verdict = r.verdict;
        EXPECT_EQ(is_singular(f.fault), verdict == "singular") << where;
        EXPECT_EQ(f.fault == DesignFault::separation, verdict == "separation") << where;
        EXPECT_EQ(f.fit == FitStatus::singular, verdict == "singular") << where;
        EXPECT_EQ(f.fit == FitStatus::separation, verdict == "separation") << where;
        defined += verdict == "defined";
    }
    // Every kind of pair is among them.
    EXPECT_GT(defined, 0);
    EXPECT_LT(defined, static_cast<int>(std::size(REFERENCES)));
}

TEST(PairFollowUp, TheMapOfTheFilesetAndNoneForATable) {
    GenotypeData data;
    std::string error;
    ASSERT_TRUE(load_genotype_data(fixture(), data, error)) << error;
    const int a = locus_named(data, "rs7903146"), b = locus_named(data, "rs6934167");
    const PairFollowUp f = pair_follow_up(data, a, b, AicMissing::keep);
    EXPECT_EQ(f.chrom1, "1");
    EXPECT_EQ(f.pos1, 1047389);
    EXPECT_EQ(f.chrom2, "3");
    EXPECT_EQ(f.pos2, 11813645);
    data.locus_chromosomes.clear();
    data.locus_positions.clear();
    const PairFollowUp unmapped = pair_follow_up(data, a, b, AicMissing::keep);
    EXPECT_EQ(unmapped.chrom1, "");
    EXPECT_EQ(unmapped.pos2, -1);
}

// The generator's loci of known make: the verdicts follow from how each was
// made, and the counts from the codes themselves.
TEST(PairFollowUp, TheGeneratorsConstantDuplicateAndRareLoci) {
    ScratchDir dir;
    const ProgramRun generated =
        run_in(dir.path(), EPIFRONT_GENERATE_BIN,
               "--loci 8 --samples 300 --seed 3 --missing 0.1 --constant 1 --duplicate 2:3 --rare 5 --planted 6,7 "
               "> data.csv");
    ASSERT_EQ(generated.exit_status, 0);
    GenotypeData data;
    std::string error;
    ASSERT_TRUE(parse_genotype_csv(dir.file("data.csv"), data, error)) << error;
    for (AicMissing missing : {AicMissing::keep, AicMissing::drop}) {
        for (int a = 0; a < data.locus_count; ++a)
            for (int b = a + 1; b < data.locus_count; ++b) {
                SCOPED_TRACE(std::to_string(a) + " " + std::to_string(b) +
                             (missing == AicMissing::drop ? " drop" : " keep"));
                const PairFollowUp f = pair_follow_up(data, a, b, missing);
                int64_t called = 0;
                for (int s = 0; s < data.sample_count; ++s)
                    called += genotype_code(data, a, s) != MISSING_GENOTYPE && genotype_code(data, b, s) != MISSING_GENOTYPE;
                EXPECT_EQ(f.n_called, called);
                // On the samples called at both loci, locus 1 is 0 in every
                // sample, locus 3 a copy of locus 2, locus 5 is 0 but in one
                // sample. (With keep, a missing call is a genotype of its
                // own, and the loci are not of that make.)
                const bool drop = missing == AicMissing::drop;
                if (drop && (a == 1 || b == 1)) {
                    EXPECT_EQ(f.fault, DesignFault::constant_locus);
                } else if (drop && a == 2 && b == 3) {
                    EXPECT_EQ(f.fault, DesignFault::locus_determines);
                } else if (drop && (a == 5 || b == 5)) {
                    EXPECT_TRUE(is_singular(f.fault)) << static_cast<int>(f.fault);
                }
                if (is_singular(f.fault)) {
                    EXPECT_EQ(f.fit, FitStatus::singular);
                    EXPECT_TRUE(std::isnan(f.p_interaction));
                }
            }
        // Ordinary loci: a full-rank design whose classes overlap.
        const PairFollowUp planted = pair_follow_up(data, 6, 7, missing);
        EXPECT_EQ(planted.fault, DesignFault::none);
        EXPECT_FALSE(std::isnan(planted.p_interaction));
        EXPECT_EQ(pair_follow_up(data, 1, 4, missing).maf1, 0.0);
    }
}

// Joint-code counts from (g1, g2, controls, cases) cells, codes 0..2 or 3.
struct CellCount {
    int g1, g2;
    uint32_t controls, cases;
};

std::vector<uint32_t> joint_counts(const std::vector<CellCount>& cells) {
    std::vector<uint32_t> counts(AIC_JOINT_CODES, 0);
    for (const CellCount& c : cells) {
        const int cell = (encode_genotype(c.g1) << 2) | encode_genotype(c.g2);
        counts[cell * 2] += c.controls;
        counts[cell * 2 + 1] += c.cases;
    }
    return counts;
}

TEST(FitDiagnosis, NamesTheCauseAndAgreesWithTheConvergedFit) {
    struct Case {
        const char* what;
        std::vector<CellCount> cells;
        DesignFault fault;
    };
    const std::vector<CellCount> mixed_grid = {{0, 0, 30, 20}, {0, 1, 20, 20}, {0, 2, 5, 4}, {1, 0, 20, 25},
                                               {1, 1, 10, 15}, {1, 2, 3, 5},  {2, 0, 4, 6},  {2, 1, 3, 2}};
    std::vector<CellCount> pure_corner = mixed_grid;
    pure_corner.push_back({2, 2, 0, 3});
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
    for (const Case& c : cases) {
        const std::vector<uint32_t> counts = joint_counts(c.cells);
        const DesignFault fault = diagnose_design(counts.data());
        EXPECT_EQ(fault, c.fault) << c.what;
        const LogisticFit fit = fit_logistic_model(counts.data(), 4);
        // A likelihood with a maximum is reached at moderate coefficients;
        // without one the coefficients run off towards the boundary.
        double largest = 0;
        for (double b : fit.coefficients) largest = std::max(largest, std::fabs(b));
        if (fault == DesignFault::none) {
            EXPECT_TRUE(fit.converged && largest < 10) << c.what << ": " << largest;
        }
        if (fault == DesignFault::separation) {
            EXPECT_GT(largest, 10) << c.what;
        }
        const InteractionTest test = interaction_test(counts.data(), fault);
        EXPECT_EQ(test.defined, fault == DesignFault::none) << c.what;
    }
}

TEST(FitDiagnosis, TheModelWithoutTheProductTerm) {
    // Isolated by g1*g2 alone, so separated only with the product term.
    const std::vector<uint32_t> counts = joint_counts({{0, 0, 5, 5}, {0, 1, 4, 6}, {1, 0, 6, 4}, {1, 1, 0, 7}});
    EXPECT_EQ(diagnose_design(counts.data()), DesignFault::separation);
    EXPECT_EQ(diagnose_main_effects_design(counts.data()), DesignFault::none);
    EXPECT_TRUE(fit_logistic_model(counts.data(), 3).converged);
}

TEST(FitStatus, StructuralFaultsComeFirst) {
    const double nan = std::nan("");
    struct Case {
        DesignFault fault;
        AicFitOutcome outcome;
        FitStatus status;
    };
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
    for (const Case& c : cases) EXPECT_EQ(fit_status(c.fault, c.outcome), c.status) << fit_status_name(c.status);
}

}  // namespace
