#pragma once
// The settings as the man page and the completion describe them.

#include <vector>

#include "manual/manual_page.h"

std::vector<DocumentedSetting> documented_settings();
