#include "data/load_genotype_data.h"

#include <gtest/gtest.h>

namespace {

// The format is told by the name's ending alone, in any case for a .bed.
TEST(LoadGenotypeData, TellsTheFormatByTheFileName) {
    struct Case {
        const char* infile;
        DataFormat format;
    };
    const Case cases[] = {
        {"study.bed", DataFormat::plink_fileset}, {"STUDY.BED", DataFormat::plink_fileset},
        {"calls.vcf", DataFormat::vcf},           {"calls.vcf.gz", DataFormat::vcf},
        {"calls.bcf", DataFormat::vcf},           {"data.csv", DataFormat::csv_table},
        {"study.bim", DataFormat::csv_table},     {"study.bedx", DataFormat::csv_table},
        {"", DataFormat::csv_table},
    };
    for (const Case& c : cases) EXPECT_EQ(data_format_of(c.infile), c.format) << c.infile;
}

}  // namespace
