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
