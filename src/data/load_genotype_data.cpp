#include "data/load_genotype_data.h"

#include "data/csv_loader.h"
#include "data/plink_loader.h"

bool load_genotype_data(const std::string& infile, GenotypeData& data, std::string& error,
                        TrailingTextFields* trailing) {
    return is_plink_bed_path(infile) ? parse_plink_fileset(infile, data, error)
                                     : parse_genotype_csv(infile, data, error, trailing);
}
