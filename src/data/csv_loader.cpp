#include "data/csv_loader.h"

bool parse_genotype_csv(const std::string& path, GenotypeData& data, std::string& error) {
    data = GenotypeData{};
    error = "Cannot open the data file \"" + path + "\"";
    return false;
}
