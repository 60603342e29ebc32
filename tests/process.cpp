/*
 * Runs a child program with its standard output and error sent to two temporary files and its
 * input taken from /dev/null, polls it until it exits or a deadline passes, then reads both files
 * back into a ProcessResult. ReachableByOthers checks whether users other than the owner can
 * execute a program, meaning its others-execute bit is set on it and on every folder above it.
 * When they cannot, it copies the program into one shared mode-0755 folder under the temporary
 * folder. That folder is made once per process and removed at exit.
 */
#include "tests/process.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tavrel::testing {
namespace {

// Rewinds first because parent and child share each file's offset, so after the child's writes the
// position sits at the end. It also closes the file, so each FILE can be read only once.
std::string ReadAll(std::FILE* file) {
    std::string text;
    std::rewind(file);
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    std::fclose(file);
    return text;
}

}  // namespace

ProcessResult RunProcess(const std::vector<std::string>& argv, int timeoutSeconds) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    // The child inherits both temporary files, so whatever it writes to descriptors 1 and 2 lands
    // where the parent reads afterwards.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(::fileno(out), 1);
        ::dup2(::fileno(err), 2);
        const int devnull = ::open("/dev/null", O_RDONLY);
        ::dup2(devnull, 0);
        // execv takes argv[0] as the path itself, with no PATH search and no shell; if it fails,
        // the child exits with 127.
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ProcessResult result;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    for (;;) {
        // Polls without blocking every 5 ms so the deadline can be checked. On timeout the child
        // is killed and reaped, and exitCode keeps its default of -1.
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            // A death by signal is reported as 128 plus the signal number, as shells do; for
            // example, SIGKILL (9) gives 137.
            result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    result.out = ReadAll(out);
    result.err = ReadAll(err);
    return result;
}

namespace {

bool OthersCanReach(const std::filesystem::path& program) {
    struct stat st {};
    if (::stat(program.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0) return false;
    // Each ancestor needs others-execute to be passed through. The walk stops at the root, whose
    // parent_path is itself.
    for (std::filesystem::path folder = program.parent_path(); !folder.empty(); folder = folder.parent_path()) {
        if (::stat(folder.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0) return false;
        if (folder == folder.root_path()) break;
    }
    return true;
}

// The shared folder for copies, empty until the first copy is needed.
std::filesystem::path g_copies;

void RemoveCopies() {
    std::error_code ignored;
    if (!g_copies.empty()) std::filesystem::remove_all(g_copies, ignored);
}

}  // namespace

std::string ReachableByOthers(const std::string& program) {
    const std::filesystem::path absolute = std::filesystem::absolute(program);
    if (OthersCanReach(absolute)) return program;
    // On first need, makes a private folder with mkdtemp, opens it to others, and registers its
    // removal at exit.
    if (g_copies.empty()) {
        std::string folder = (std::filesystem::temp_directory_path() / "tavrel-programs-XXXXXX").string();
        if (::mkdtemp(folder.data()) == nullptr) return program;
        ::chmod(folder.c_str(), 0755);
        g_copies = folder;
        std::atexit(RemoveCopies);
    }
    // Copies are named by file name alone, so two programs with the same name share one slot; a
    // failed copy falls back to the path as given.
    const std::filesystem::path copy = g_copies / absolute.filename();
    std::error_code error;
    std::filesystem::copy_file(absolute, copy, std::filesystem::copy_options::overwrite_existing, error);
    if (error) return program;
    ::chmod(copy.c_str(), 0755);
    return copy.string();
}

}  // namespace tavrel::testing
