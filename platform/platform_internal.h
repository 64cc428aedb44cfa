/*
 * Shares the name filter and sort of platform_common.cpp with the platform sources.
 */
#pragma once

#include "platform.h"

namespace platform {

bool hasLibrarySuffix(const std::string& name);
void sortByName(std::vector<DirectoryEntry>& entries);

} // namespace platform
