#pragma once
// An MPI job of the real program started in the background, for the tests
// that must reach it while it runs: its ranks are found among mpirun's
// children, so that one of them, or every one, can be signalled.

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/run_program.h"

using Clock = std::chrono::steady_clock;

// mpirun started in the background, its standard output in a file.
struct BackgroundJob {
    pid_t pid = -1;
    std::string console_path;

    // `environment`: NAME=value entries, separated by blanks, for every rank;
    // `program`: the program that every rank runs.
    BackgroundJob(const std::string& dir, int processes, const std::string& environment = "",
                  const char* program = EPIFRONT_BIN) {
        console_path = dir + "/console.txt";
        pid = fork();
        if (pid == 0) {
            if (chdir(dir.c_str()) != 0) _exit(127);
            const int out = open("console.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = open("mpirun-stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            dup2(err, 2);
            for (size_t at = 0; at < environment.size();) {
                size_t end = environment.find(' ', at);
                if (end == std::string::npos) end = environment.size();
                const std::string entry = environment.substr(at, end - at);
                if (entry.find('=') != std::string::npos)
                    setenv(entry.substr(0, entry.find('=')).c_str(), entry.substr(entry.find('=') + 1).c_str(), 1);
                at = end + 1;
            }
            const std::string np = std::to_string(processes);
            execl(MPIEXEC_BIN, MPIEXEC_BIN, "--allow-run-as-root", "--oversubscribe", "-np", np.c_str(), program,
                  static_cast<char*>(nullptr));
            _exit(127);
        }
    }

    // Waits up to `limit` for the job's end; -1 when it is still running.
    int wait_for_end(std::chrono::seconds limit) {
        const Clock::time_point until = Clock::now() + limit;
        while (Clock::now() < until) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

    // The whole job at once, as a node's reboot would end it: every rank,
    // then mpirun, which would otherwise leave its ranks running.
    void kill_whole_job();

    ~BackgroundJob() {
        if (pid > 0) kill_whole_job();
    }
};

inline bool wait_for_console_text(const std::string& path, const std::string& text, std::chrono::seconds limit) {
    const Clock::time_point until = Clock::now() + limit;
    while (Clock::now() < until) {
        if (read_file(path).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

inline pid_t rank_pid(pid_t mpirun, int rank);

inline void BackgroundJob::kill_whole_job() {
    // The tests start at most a handful of ranks.
    for (int rank = 0; rank < 16; ++rank) {
        const pid_t process = rank_pid(pid, rank);
        if (process > 0) kill(process, SIGKILL);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

// The pid of the process of `rank` among the children of mpirun.
inline pid_t rank_pid(pid_t mpirun, int rank) {
    const std::string wanted = "OMPI_COMM_WORLD_RANK=" + std::to_string(rank);
    DIR* proc = opendir("/proc");
    if (!proc) return -1;
    pid_t found = -1;
    while (dirent* entry = readdir(proc)) {
        const pid_t pid = std::atoi(entry->d_name);
        if (pid <= 0) continue;
        const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
        const size_t close_paren = stat.rfind(')');
        if (close_paren == std::string::npos) continue;
        int parent = 0;
        char state = 0;
        if (std::sscanf(stat.c_str() + close_paren + 1, " %c %d", &state, &parent) != 2 || parent != mpirun)
            continue;
        const std::string environment = read_file("/proc/" + std::to_string(pid) + "/environ");
        for (size_t at = 0; at < environment.size();) {
            size_t end = environment.find('\0', at);
            if (end == std::string::npos) end = environment.size();
            if (environment.compare(at, end - at, wanted) == 0) found = pid;
            at = end + 1;
        }
    }
    closedir(proc);
    return found;
}

