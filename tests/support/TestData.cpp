/*
 * Prefixes a fixture's relative path with the VEXILON_TEST_DATA directory, without checking that
 * the file exists.
 */
#include "support/TestData.h"

std::string TestDataPath(const std::string& relative) { return std::string(VEXILON_TEST_DATA) + "/" + relative; }
