// The adjusted follow-up fits of pairs cut from public array data with
// covariates from the same study, against statsmodels (ordinary fits,
// adjusted_follow_up_reference.py) and R's brglm2 (Firth's fits of separated
// pairs, adjusted_firth_reference.R), computed independently per sample.
#include "stats/adjusted_follow_up.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "data/covariate_file.h"
#include "data/load_genotype_data.h"
#include "support/failure_text.h"

namespace {

// tests/data/fixtures/ge03d2: cut.bed (13 SNPs of ge03d2, 950 samples) and
// cut.covar (make-covariates.R): sex, age and bmi of ge03d2's phenotype
// table (2 samples miss bmi), age_group derived from age (categorical,
// "middle" the reference), the last sample without a row: 947 samples with
// every covariate.
std::string fixture(const char* file) { return std::string(EPIFRONT_SOURCE_DIR) + "/tests/data/fixtures/ge03d2/" + file; }

struct Reference {
    const char* first;
    const char* second;
    int64_t n;
    double odds_ratio, standard_error, p_interaction, p_joint;  // NAN where undefined
    const char* verdict;  // "defined", "singular", "separation" (ordinary fits), "firth" (Firth's)
};

// From /usr/bin/python3 tests/stats/adjusted_follow_up_reference.py with the
// arguments tests/data/fixtures/ge03d2/cut tests/data/fixtures/ge03d2/cut.covar
// rs7903146:rs2697133 ... (python3-statsmodels 0.13.5)
const Reference ORDINARY[] = {
    {"rs7903146", "rs2697133", 921, 2.782160672516159, 0.4133839286894816, 0.010246367662579539, 3.3820744498657262e-12, "defined"},
    {"rs7903146", "rs6934167", 931, 5.799891792896445, 1.019589273208295, 0.023258897274271283, 6.948358188113568e-16, "defined"},
    {"rs9350372", "rs2697133", 917, 2.638717866973201, 0.402500183273432, 0.002286518340492664, 4.3994477930614205e-11, "defined"},
    {"rs2697133", "rs6934167", 922, 2.399237125818809, 0.4535513981666514, 0.016627804603361745, 1.501933467766942e-09, "defined"},
    {"rs5727555", "rs2697133", 919, 0.4002771381110693, 0.947276499066575, 0.26946551205079916, 0.0006831366104169754, "defined"},
    {"rs7903146", "rs9350372", 925, 1.2015913550386437, 0.47175263369012344, 0.6921682519300096, 4.0357119922282546e-14, "defined"},
    {"rs1016877", "rs2697133", 916, 0.9954922503237817, 0.7451859869584877, 0.9951625245367046, 0.0010321286232987338, "defined"},
    {"rs6791867", "rs2697133", 915, NAN, NAN, NAN, NAN, "singular"},
    {"rs9350372", "rs5727555", 923, NAN, NAN, NAN, NAN, "separation"},
    {"rs5727555", "rs6934167", 929, NAN, NAN, NAN, NAN, "separation"},
    {"rs1287571", "rs6934167", 928, NAN, NAN, NAN, NAN, "separation"},
};

// From Rscript tests/stats/adjusted_firth_reference.R with the arguments
// tests/data/fixtures/ge03d2/cut tests/data/fixtures/ge03d2/cut.covar
// rs9350372:rs5727555 ... (r-cran-brglm2 0.8.2)
const Reference FIRTH[] = {
    {"rs9350372", "rs5727555", 923, 0.23441945283964669, 1.4911416086700602, 0.16106660592704086, 1.4985781016403288e-09, "firth"},
    {"rs5727555", "rs6934167", 929, 0.75153096110315853, 1.078472866053541, 0.65295106305742812, 1.3302635536587687e-08, "firth"},
    {"rs1287571", "rs6934167", 928, 1.3250895286850424, 1.1702056097865281, 1, 2.0354371902847463e-08, "firth"},
};

int locus(const GenotypeData& data, const char* name) {
    for (int k = 0; k < data.locus_count; ++k)
        if (data.locus_names[k] == name) return k;
    return -1;
}

void expect_near_relative(double got, double want, double tolerance, const char* what) {
    EXPECT_LE(std::fabs(got - want), tolerance * std::fabs(want)) << what << ": " << got << " against " << want;
}

class AdjustedFollowUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(succeeded(load_genotype_data(fixture("cut.bed"), data), error)) << error;
        ASSERT_TRUE(succeeded(read_covariate_file(fixture("cut.covar"), "", data, covariates), error)) << error;
        ASSERT_EQ(covariates.complete_count, 947);
        ASSERT_EQ(covariates.design_names,
                  (std::vector<std::string>{"sex", "age", "bmi", "age_group=old", "age_group=young"}));
        context = make_adjusted_fit_context(data, covariates);
    }
    AdjustedFollowUp follow_up(const Reference& r, FirthUse firth) {
        const int a = locus(data, r.first), b = locus(data, r.second);
        EXPECT_GE(a, 0);
        EXPECT_GE(b, 0);
        return adjusted_follow_up(context, a, b, firth);
    }
    GenotypeData data;
    SampleCovariates covariates;
    AdjustedFitContext context;
};

TEST_F(AdjustedFollowUpTest, OrdinaryFitsMatchStatsmodels) {
    for (const Reference& r : ORDINARY) {
        SCOPED_TRACE(std::string(r.first) + ":" + r.second);
        const AdjustedFollowUp got = follow_up(r, FirthUse::no);
        EXPECT_EQ(got.n, r.n);
        const std::string verdict = r.verdict;
        if (verdict != "defined") {
            EXPECT_STREQ(adjusted_fit_name(got.fit), r.verdict);
            for (double value : {got.odds_ratio, got.standard_error, got.p_interaction, got.p_joint})
                EXPECT_TRUE(std::isnan(value));
            continue;
        }
        EXPECT_EQ(got.fit, AdjustedFit::converged);
        expect_near_relative(got.odds_ratio, r.odds_ratio, 1e-8, "odds ratio");
        expect_near_relative(got.standard_error, r.standard_error, 1e-8, "standard error");
        expect_near_relative(got.p_interaction, r.p_interaction, 1e-8, "p_interaction");
        expect_near_relative(got.p_joint, r.p_joint, 1e-8, "p_joint");
        // Firth's fallback leaves a fit with a maximum as it is.
        const AdjustedFollowUp fallback = follow_up(r, FirthUse::fallback);
        EXPECT_EQ(fallback.fit, AdjustedFit::converged);
        EXPECT_EQ(fallback.p_interaction, got.p_interaction);
    }
}

// Firth's estimates stop at a step of 1e-10 on the log-odds scale, brglm2's
// at its own tolerance: they agree to 1e-8 of the values.
TEST_F(AdjustedFollowUpTest, SeparatedPairsFallBackToFirthsFitsAsBrglm2) {
    for (const Reference& r : FIRTH) {
        SCOPED_TRACE(std::string(r.first) + ":" + r.second);
        for (FirthUse use : {FirthUse::fallback, FirthUse::always}) {
            const AdjustedFollowUp got = follow_up(r, use);
            EXPECT_EQ(got.n, r.n);
            EXPECT_EQ(got.fit, AdjustedFit::firth);
            expect_near_relative(got.odds_ratio, r.odds_ratio, 1e-8, "odds ratio");
            expect_near_relative(got.standard_error, r.standard_error, 1e-8, "standard error");
            expect_near_relative(got.p_interaction, r.p_interaction, 1e-8, "p_interaction");
            expect_near_relative(got.p_joint, r.p_joint, 1e-8, "p_joint");
        }
    }
}

// A design without the samples a pair misses: the context's null fit is
// that of every sample with covariates, and a pair called on fewer fits its
// own; both give the same as a context whose samples are the pair's.
TEST_F(AdjustedFollowUpTest, PairsCalledOnFewerSamplesFitTheirOwnNullModel) {
    const Reference& r = ORDINARY[0];
    const int a = locus(data, r.first), b = locus(data, r.second);
    SampleCovariates only_called = covariates;
    for (int s = 0; s < data.sample_count; ++s)
        if (only_called.complete[s] &&
            (genotype_code(data, a, s) == MISSING_GENOTYPE || genotype_code(data, b, s) == MISSING_GENOTYPE)) {
            only_called.complete[s] = 0;
            --only_called.complete_count;
        }
    ASSERT_LT(only_called.complete_count, covariates.complete_count);
    const AdjustedFitContext narrow = make_adjusted_fit_context(data, only_called);
    const AdjustedFollowUp wide = adjusted_follow_up(context, a, b, FirthUse::no);
    const AdjustedFollowUp own = adjusted_follow_up(narrow, a, b, FirthUse::no);
    EXPECT_EQ(own.n, wide.n);
    expect_near_relative(own.p_joint, wide.p_joint, 1e-10, "p_joint");
    expect_near_relative(own.p_interaction, wide.p_interaction, 1e-10, "p_interaction");
}

}  // namespace
