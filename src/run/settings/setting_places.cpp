/*
 * Words a setting's origin for messages and hints, looking the key up in last_set and falling back
 * on the run as a whole when nothing set it.
 */
#include "run/settings/setting_places.h"

#include "run/settings/parameters.h"

std::string place_text(const SettingPlaces& places, const std::string& key) {
    const auto found = places.last_set.find(key);
    if (found == places.last_set.end()) return std::string();
    const SettingPlace& place = found->second;
    if (!place.flag.empty()) return "the command line (" + place.flag + ")";
    return "line " + std::to_string(place.line) + " of " + place.file;
}

bool in_flag_words(const SettingPlaces& places, const std::string& key) {
    const auto found = places.last_set.find(key);
    if (found != places.last_set.end()) return !found->second.flag.empty();
    // A default SettingPlaces has method_run true, so a key nobody set gets a parameter-file line
    // as its hint.
    return !places.method_run && places.file.empty();
}

std::string hinted_file(const SettingPlaces& places) {
    return places.file.empty() ? std::string(PARAMETER_FILE) : places.file;
}
