/*
 * Judges settings that have already been read and hands back the first missing or misnamed input
 * as an Error, or nullopt when the run may go on. It looks at the parameters and at the record of
 * where each was set, and asks the file_exists callback about the disk. The test for an empty
 * infile comes first because the later ones take its name apart.
 */
#include "run/settings/named_inputs.h"

#include "base/text.h"
#include "data/load_genotype_data.h"

namespace {

// "--pheno FILE" to a flag's user, "the line "phenotypes PATH" in FILE"
// otherwise.
std::string hint(const SettingPlaces& places, const std::string& words_key, const std::string& flags,
                 const std::string& line) {
    if (in_flag_words(places, words_key)) return flags;
    return "the line \"" + line + "\" in " + hinted_file(places);
}

// A fileset's name given with the extension of one of its files.
bool has_fileset_extension(const std::string& name) {
    return ends_with(name, ".bed") || ends_with(name, ".bim") || ends_with(name, ".fam");
}

}  // namespace

Failure refuse_unnamed_inputs(const Parameters& params, const SettingPlaces& places,
                              const std::function<bool(const std::string&)>& file_exists) {
    if (places.method_run) return std::nullopt;
    if (params.infile.empty())
        return Error{ErrorKind::inconsistent_input,
                     "No data file is named: give it with " +
                         hint(places, "infile", "--bfile PREFIX, --vcf FILE, --bcf FILE or --infile FILE",
                              "infile PATH")};
    const auto infile_place = places.last_set.find("infile");
    // An infile set by a line of the parameter file or by another flag is taken as it stands.
    const bool by_bfile = infile_place != places.last_set.end() && infile_place->second.flag == "--bfile";
    // --bfile adds the .bed itself: "study.bed" would be read as
    // "study.bed.bed", which is seldom there.
    const std::string fileset = params.infile.substr(0, params.infile.size() - 4);
    // With --bfile study.bim the infile is "study.bim.bed": four characters off leave "study.bim",
    // and four more off give the "study" that the message proposes. If "study.bim.bed" does exist,
    // the name is accepted.
    if (by_bfile && has_fileset_extension(fileset) && !file_exists(params.infile))
        return Error{ErrorKind::io, "Cannot open the data file " + quoted(params.infile) +
                                        ": --bfile takes the fileset's name without an extension; write --bfile " +
                                        fileset.substr(0, fileset.size() - 4)};
    // phenotypes is empty here, so the wording follows the way infile was given.
    if (data_format_of(params.infile) == DataFormat::vcf && params.phenotypes.empty())
        return Error{ErrorKind::inconsistent_input,
                     "The data file " + quoted(params.infile) +
                         " is a VCF or BCF file: name its case/control phenotype file with " +
                         hint(places, "infile", "--pheno FILE", "phenotypes PATH")};
    if (params.outfile.empty())
        return Error{ErrorKind::inconsistent_input,
                     "No results file is named: give it with " +
                         hint(places, "outfile", "--out PREFIX or --outfile FILE", "outfile PATH")};
    return std::nullopt;
}
