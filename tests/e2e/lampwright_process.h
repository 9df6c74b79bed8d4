#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/working_folder.h"

// What one run of the built program left behind.
struct RunResult {
    int exitCode = -1;
    std::string output;    // standard output
    std::string terminal;  // standard error, where boxes go without a display
    std::string log;
    double seconds = 0;          // wall-clock time of the run
    long maxResidentKiB = 0;     // the largest resident size of the shell and what it ran
};

// Runs `command` through the shell and waits for it; its wait status, with its time and memory
// in `result`.
inline int runMeasured(const std::string& command, RunResult& result) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = -1;
    struct rusage usage {};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child) return -1;
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.maxResidentKiB = usage.ru_maxrss;
    return status;
}

// Runs `command` through the shell in the current folder with no input; its two streams are
// caught in files beside the folder, so the folder holds only what the program wrote.
inline RunResult runCommand(const std::string& command) {
    const std::filesystem::path streams = std::filesystem::current_path().string() + ".streams";
    std::filesystem::create_directories(streams);
    const std::string shell = command + " > '" + (streams / "stdout").string() + "' 2> '" +
                              (streams / "stderr").string() + "' < /dev/null";
    RunResult result;
    const int status = runMeasured(shell, result);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.output = readFileBytes(streams / "stdout");
    result.terminal = readFileBytes(streams / "stderr");
    // A FIFO planted in the log's place would hold this read forever.
    if (std::filesystem::is_regular_file("ravelmark.log")) result.log = readFileBytes("ravelmark.log");
    std::filesystem::remove_all(streams);
    return result;
}

// The shell command that starts the built program as a process without a display; `environment`
// adds NAME=value settings.
inline std::string lampwrightCommand(const std::string& arguments, const std::string& environment = "") {
    return "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + environment + " '" +
           std::string(LAMPWRIGHT_EXECUTABLE) + "' " + arguments;
}

// Runs the built program in the current (temporary) folder as a process without a display.
inline RunResult runLampwright(const std::string& arguments, const std::string& environment = "") {
    return runCommand(lampwrightCommand(arguments, environment));
}

// Every regular file under `root` with its bytes, to prove a run changed none of them.
inline std::map<std::string, std::string> filesUnder(const std::filesystem::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) files[entry.path().string()] = readFileBytes(entry.path());
    }
    return files;
}

inline bool contains(const std::string& text, const std::string& fragment) {
    return text.find(fragment) != std::string::npos;
}
