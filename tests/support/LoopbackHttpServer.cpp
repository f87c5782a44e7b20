/*
 * Starts a Python script as a child process whose standard output is the write end of a
 * close-on-exec pipe, reads its first line for the listening port, and later reads one more line
 * as the verdict. readLine keeps any bytes past a newline in pending, so the port line and the
 * verdict line may arrive in a single read. verdict reaps a child that ends on its own and sets
 * child to -1, so the destructor only terminates and reaps a child that is still running.
 * RefusingPort binds a loopback socket to a port the system picks but never listens on it.
 */
#include "LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <vector>

// Passed to posix_spawn so the script inherits the test's environment.
extern char** environ;

namespace {

// Generous: a healthy exchange takes milliseconds; this only stops a broken
// test from hanging the suite.
const int kBoundMs = 30000;

}  // namespace

// The pipe is close-on-exec, so the child keeps only fd 1, which dup2 creates without that flag;
// neither pipe end leaks into it under its original number.
LoopbackHttpServer::LoopbackHttpServer(const Options& options) : host(options.host) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    const std::string script = std::string(QUIBLI_SOURCE_DIR) + "/tests/support/loopback_http_server.py";
    // posix_spawn does no PATH search, so QUIBLI_PYTHON3, as argv[0], must be a path to the
    // interpreter.
    std::vector<std::string> args = {QUIBLI_PYTHON3, script, "--scenario", options.scenario,
                                     "--host", options.host, "--identifier", options.identifier};
    if (!options.expectedFile.empty()) {
        args.push_back("--file");
        args.push_back(options.expectedFile);
    }
    args.push_back("--accept-wait");
    args.push_back(std::to_string(options.acceptWaitSeconds));
    if (!options.saveFileTo.empty()) {
        args.push_back("--save");
        args.push_back(options.saveFileTo);
    }
    std::vector<char*> argv;
    // &a[0] gives a writable pointer into each string, so args must not change until the spawn has
    // run.
    for (std::string& a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end, or read would never see end of file after the child
    // exits and readLine would wait out its whole bound.
    close(fds[1]);
    output = fds[0];
    if (spawned != 0) {
        child = -1;
        throw std::runtime_error("cannot start " + args[0]);
    }
    std::string line;
    // The first line must be "PORT <n>"; on timeout or other text the exception carries whatever
    // was read.
    if (!readLine(line) || line.compare(0, 5, "PORT ") != 0)
        throw std::runtime_error("server did not start: " + line);
    // "PORT 40123" gives 40123; std::stoi throws if no digits follow.
    listenPort = std::stoi(line.substr(5));
}

LoopbackHttpServer::~LoopbackHttpServer() {
    // child is positive only while spawned and not yet reaped by verdict.
    if (child > 0) {
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
    }
    if (output >= 0)
        close(output);
}

std::string LoopbackHttpServer::hostAndPort() const {
    return host + ":" + std::to_string(listenPort);
}

bool LoopbackHttpServer::readLine(std::string& line) {
    // One deadline covers the whole call; each poll waits only the time still left.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBoundMs);
    for (;;) {
        const size_t end = pending.find('\n');
        if (end != std::string::npos) {
            line = pending.substr(0, end);
            pending.erase(0, end + 1);
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p{output, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left.count()));
        // A signal interrupting poll retries with the time recomputed, not counted as a failure.
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        char buffer[4096];
        const ssize_t n = read(output, buffer, sizeof buffer);
        // On end of file or a read error, an unterminated remainder is still returned as the last
        // line; false only when nothing is left.
        if (n <= 0) {
            line = pending;
            pending.clear();
            return !line.empty();
        }
        pending.append(buffer, static_cast<size_t>(n));
    }
}

std::string LoopbackHttpServer::verdict() {
    std::string line;
    if (!readLine(line))
        return "no verdict from the server";
    // Reaping happens only after the verdict line arrives; this waitpid has no time bound.
    if (child > 0 && waitpid(child, nullptr, 0) == child)
        child = -1;
    return line;
}

RefusingPort::RefusingPort() {
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot bind a loopback port");
    boundPort = ntohs(address.sin_port);
}

RefusingPort::~RefusingPort() {
    if (fd >= 0)
        close(fd);
}
