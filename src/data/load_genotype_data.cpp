#include "data/load_genotype_data.h"

#include <iostream>

#include "data/csv_loader.h"
#include "data/plink_loader.h"

bool load_genotype_data(const std::string& infile, GenotypeData& data) {
    std::cout << "-------------Reading data-------------" << std::endl;
    std::string error;
    const bool parsed =
        is_plink_bed_path(infile) ? parse_plink_fileset(infile, data, error) : parse_genotype_csv(infile, data, error);
    if (!parsed) {
        std::cout << error << std::endl;
        return false;
    }
    std::cout << std::endl;
    std::cout << "-------Reading data completed!--------" << std::endl;
    std::cout << "Number of loci: " << data.locus_count << std::endl;
    std::cout << "Number of samples: " << data.sample_count << std::endl;
    return true;
}
