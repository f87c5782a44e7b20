/*
 * Starts outside programs with posix_spawnp, so args[0] is looked up on PATH, and waits for them:
 * the result is the exit code, -1 for a program that did not exit normally, or kNotRun when args
 * is empty or spawning fails. runProgram sends both output streams to /dev/null; runForOutput
 * reads the child's output from a pipe until end of file before waiting.
 */
#include "RunProgram.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

int spawnAndWait(const std::vector<std::string>& args, posix_spawn_file_actions_t* actions, pid_t& pid) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), environ);
}

int exitStatus(pid_t pid) {
    int status = 0;
    // waitpid is retried while a signal interrupts it.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int runProgram(const std::vector<std::string>& args) {
    if (args.empty())
        return kNotRun;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    const int rc = spawnAndWait(args, &actions, pid);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? exitStatus(pid) : kNotRun;
}

int runForOutput(const std::vector<std::string>& args, std::string& output, bool withErrors) {
    int fds[2];
    if (args.empty() || pipe(fds) != 0)
        return kNotRun;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    if (withErrors)
        posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    pid_t pid;
    const int rc = spawnAndWait(args, &actions, pid);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must be closed, or the read loop below would never reach end of file.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return kNotRun;
    }
    char chunk[4096];
    ssize_t n;
    // Reading continues through EINTR and stops at end of file or any other error; output is
    // appended to, not cleared.
    while ((n = read(fds[0], chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            output.append(chunk, static_cast<std::size_t>(n));
    close(fds[0]);
    return exitStatus(pid);
}
