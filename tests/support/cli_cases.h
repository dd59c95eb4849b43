#pragma once

// What the command-line tests share about their cases: the tables of
// command lines kept beside their expected files, and the check of a usage
// error.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "convert_process.h"

namespace kestrin::testing {

// The lines of a table of cases, each split at its tabs: the case's name
// first, then its fields.
inline std::vector<std::vector<std::string>> CaseTable(const std::string& path) {
    std::vector<std::vector<std::string>> cases;
    std::ifstream listing(path, std::ios::binary);
    for (std::string line; std::getline(listing, line);) {
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, '\t');) {
            fields.push_back(field);
        }
        cases.push_back(fields);
    }
    return cases;
}

// kestrin-convert refused its command line: status 64, nothing on standard
// output, and `reason` the first line of standard error (the help hint
// follows it).
inline void ExpectUsageError(const Outcome& outcome, const std::string& reason) {
    EXPECT_EQ(outcome.status, 64);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err.substr(0, outcome.err.find('\n')), "kestrin-convert: " + reason);
}

}  // namespace kestrin::testing
