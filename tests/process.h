// Runs a program with arguments (no shell) and collects what it printed.
#pragma once

#include <string>
#include <vector>

namespace tavrel::testing {

struct ProcessResult {
    int exitCode = -1;  // -1 when it did not end by itself in time
    std::string out;
    std::string err;
};

ProcessResult RunProcess(const std::vector<std::string>& argv, int timeoutSeconds = 60);

}  // namespace tavrel::testing

namespace tavrel::testing {

// `program` as a user without privileges can run it: the program itself when
// every folder above it lets others through, otherwise a copy in a folder
// of its own under the temporary folder (removed when the tests end). A
// checkout under a home folder of mode 0700 is the ordinary case.
std::string ReachableByOthers(const std::string& program);

}  // namespace tavrel::testing
