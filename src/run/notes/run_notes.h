#pragma once
// Notes for a person about likely mistakes, one line each, for standard
// error: settings and data that the program reads without complaint but that
// are seldom what was meant. Each function returns no line when nothing looks
// wrong; none of them changes the run.

#include <functional>
#include <string>
#include <vector>

#include "data/csv_loader.h"
#include "data/genotype_data.h"
#include "run/settings/parameters.h"
#include "run/settings/setting_places.h"
#include "search/nondominated_front.h"

// The settings as read: alpha above 1, a path that begins with "=", no
// infile or outfile line at all, and a data path that names a part of a
// PLINK fileset other than the .bed. `file_exists` answers for a path;
// `places` tells whether the data path came from a flag, to be told the
// flag (--bfile) rather than the line.
std::vector<std::string> settings_notes(const Parameters& params, const ParameterFileContent& facts,
                                        const std::function<bool(const std::string&)>& file_exists,
                                        const SettingPlaces& places = SettingPlaces());

// alpha set by no line and no flag: the screen passes nothing, which the
// user hears with what to set, in the words of the run (a flag or a line);
// nothing for a run without arguments whose parameters.txt is missing.
std::vector<std::string> unset_alpha_notes(const Parameters& params, const SettingPlaces& places);

// Threads that the system would not start (an address-space or process
// limit): the work went to those that did, and the user hears how many.
std::vector<std::string> thread_notes(int asked, int started);

// The data as loaded: fields with text after their number, and a class that
// no sample has.
std::vector<std::string> data_notes(const GenotypeData& data, const std::string& infile,
                                    const TrailingTextFields& trailing);
