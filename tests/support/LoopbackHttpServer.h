#pragma once

#include <string>
#include <sys/types.h>

// Runs loopback_http_server.py (beside this file) as a child process: a
// one-shot HTTP server on 127.0.0.1 that checks the order upload it receives
// and answers as the scenario says. Needs QUIBLI_PYTHON3 and
// QUIBLI_SOURCE_DIR defined by the test target.
class LoopbackHttpServer {
public:
    struct Options {
        std::string scenario;  // "ok_with_id", "ok_without_id", "ok_and_failed", "no_ok",
                               // "nul_bytes", "six_chunks", "close_at_once", "never_answers",
                               // "garbage" (binary noise)
        std::string host = "127.0.0.1";  // the name the client is told to use
        std::string identifier;
        std::string expectedFile;  // bytes the file part must carry; empty for none
        // Where to store the file part that arrives (then not compared with
        // expectedFile); empty for none.
        std::string saveFileTo = "";
        // How long the server waits for the client to connect; a GUI test
        // starts it before the program, long before the order is sent.
        int acceptWaitSeconds = 20;
    };

    // Starts the server and waits (bounded) until it listens.
    explicit LoopbackHttpServer(const Options& options);
    ~LoopbackHttpServer();  // ends the server if it still runs
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int port() const { return listenPort; }
    std::string hostAndPort() const;  // a QUIBLI_SHOP_HOST value reaching this server

    // Waits (bounded) for the server to finish its connection and returns its
    // verdict line: "CHECK ok", "CHECK bad: ...", "CHECK none", or a text
    // saying why there is none.
    std::string verdict();

private:
    bool readLine(std::string& line);

    std::string host;
    pid_t child = -1;
    int output = -1;
    int listenPort = 0;
    std::string pending;
};

// A TCP port on 127.0.0.1 that refuses connections: bound for the object's
// lifetime, so nothing else takes it, but never listening.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    int port() const { return boundPort; }

private:
    int fd = -1;
    int boundPort = 0;
};
