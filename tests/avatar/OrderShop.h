#pragma once

// The shop an order GUI test sends to: a loopback server that takes order 4
// and keeps the package it receives, and a stand-in for the desktop opener
// that records its arguments. start() starts the program with both in its
// environment (QUIBLI_SHOP_HOST, PATH, QUIBLI_ARGV_RECORD) and puts this
// process's environment back afterwards.

#include "GuiSession.h"
#include "LoopbackHttpServer.h"
#include "TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <string>

inline LoopbackHttpServer::Options orderShopOptions(const std::string& saveTo) {
    LoopbackHttpServer::Options options;
    options.scenario = "ok_with_id";
    options.identifier = "4";
    options.saveFileTo = saveTo;
    options.acceptWaitSeconds = 300;
    return options;
}

struct OrderShop {
    TempDir tools;
    const std::string record = tools.file("opened");          // what the opener was given
    const std::string received = tools.file("received.zip");  // the package as it arrived
    LoopbackHttpServer server{orderShopOptions(received)};

    OrderShop() { std::filesystem::copy_file(ARGV_RECORDER, tools.file("xdg-open")); }

    bool start(QuibliSession& session, std::string* why) {
        const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", (tools.path() + ":" + oldPath).c_str(), 1);
        setenv("QUIBLI_SHOP_HOST", server.hostAndPort().c_str(), 1);
        setenv("QUIBLI_ARGV_RECORD", record.c_str(), 1);
        const bool started = session.start(why);
        setenv("PATH", oldPath.c_str(), 1);
        unsetenv("QUIBLI_SHOP_HOST");
        unsetenv("QUIBLI_ARGV_RECORD");
        return started;
    }
};
