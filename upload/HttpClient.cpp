/*
 * Uploads one file to the shop as an HTTP/1.1 POST over a single file-scope socket. uploadFile
 * gets the shop address, and connectToHost opens the socket with a bounded connect.
 * buildUploadRequest wraps the identifier and the file in a multipart body, sendAll writes it,
 * readReply gathers the answer and interpretReply judges it. Failures travel as thrown HttpError
 * values, and each one ends in closeConnection and false, so uploadFile never returns with the
 * socket open.
 */
#include "upload/HttpClient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The error value thrown inside a request; uploadFile turns it into false.
enum HttpError : int {
    // Thrown as plain ints and caught with catch (...), so only the failure itself is reported,
    // not which value it was.
    kBadAddress = 1,
    kNoSocket,
    kConnectFailed,
    kConnectTimedOut,
    kSendFailed,
    kReplyRefused,
};

const char* const kUploadPath = "/SW/upload.php";
const char* const kBoundary = "--abCDefgH--";
const char* const kCrLf = "\r\n";
const size_t kReadChunk = 0x3FFFF;
// A reply is read in at most kMaxReads successful reads of up to kReadChunk bytes each; anything
// after that is not read.
const int kMaxReads = 5;

// The one open socket, or -1; sendAll and readReply use it, so connectToHost must succeed before
// they are called.
int connection = -1;
// Read when a connection is made, so a new value applies from the next connection on.
std::atomic<int> replyTimeout{kDefaultReplyTimeoutMs};

void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// Such names never exist, and asking the resolver would send them to the
// configured name server; the reserved-names rules ask resolvers to answer
// them negatively themselves.
bool isReservedInvalidName(const char* host) {
    // e.g. "Shop.INVALID." loses its final dot, becomes "shop.invalid" and matches the suffix;
    // "notinvalid" matches neither test.
    std::string name(host);
    if (!name.empty() && name.back() == '.')
        name.pop_back();
    for (char& c : name)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    const std::string suffix = ".invalid";
    return name == "invalid" ||
           (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0);
}

bool resolveIPv4(const char* host, in_addr& out) {
    // An empty or reserved name fails here without asking the resolver, which leaves the decision
    // to the caller's fallback address.
    if (*host == '\0' || isReservedInvalidName(host))
        return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || found == nullptr)
        return false;
    // Only the first IPv4 result is used.
    out = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

void setBlocking(int fd, bool blocking) {
    const int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0 || fcntl(fd, F_SETFL, blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK)) < 0)
        throw int(kNoSocket);
}

void setIoTimeout(int fd, int milliseconds) {
    timeval wait{};
    wait.tv_sec = milliseconds / 1000;
    // e.g. 2500 ms gives 2 s and 500000 µs; both receive and send are bounded, so a silent shop
    // ends a blocking recv or send with an error instead of a hang.
    wait.tv_usec = (milliseconds % 1000) * 1000;
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
}

// Waits for a non-blocking connect to finish; throws when it fails or takes
// longer than the connect timeout.
void awaitConnect(int fd) {
    pollfd p{fd, POLLOUT, 0};
    int ready;
    do {
        // After an interrupting signal, the wait starts again with the full timeout.
        ready = poll(&p, 1, kConnectTimeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready == 0)
        throw int(kConnectTimedOut);
    int error = 0;
    socklen_t length = sizeof error;
    // Being writable does not mean the connect worked; SO_ERROR tells whether it failed.
    if (ready < 0 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
        throw int(kConnectFailed);
}

std::string readWholeFile(const char* path) {
    std::string contents;
    std::FILE* f = std::fopen(path, "rb");
    // A file that cannot be opened gives empty contents, and the upload then sends an empty file.
    if (f == nullptr)
        return contents;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        contents.append(buffer, n);
    std::fclose(f);
    return contents;
}

}  // namespace

void setReplyTimeoutMs(int milliseconds) {
    // A zero socket timeout would mean no bound at all.
    replyTimeout = milliseconds < 1 ? 1 : milliseconds;
}

int replyTimeoutMs() {
    return replyTimeout;
}

void connectToHost(const char* host, const char* fallbackAddress, int port) {
    // Any earlier socket is closed first, so at most one is open.
    closeConnection();
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<uint16_t>(port));
    // The fallback is parsed only when the host cannot be resolved; when neither gives an address,
    // no socket is opened.
    if (!resolveIPv4(host, target.sin_addr) && inet_pton(AF_INET, fallbackAddress, &target.sin_addr) != 1)
        throw int(kBadAddress);

    connection = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connection < 0)
        throw int(kNoSocket);
    try {
        // The connect runs non-blocking so that awaitConnect can bound it with the connect
        // timeout; after that the socket goes back to blocking, with the reply timeout on each
        // send and receive.
        setBlocking(connection, false);
        if (connect(connection, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
            if (errno != EINPROGRESS)
                throw int(kConnectFailed);
            awaitConnect(connection);
        }
        setBlocking(connection, true);
        setIoTimeout(connection, replyTimeout);
    } catch (...) {
        closeConnection();
        throw;
    }
}

void closeConnection() {
    if (connection >= 0)
        close(connection);
    connection = -1;
}

void sendAll(const std::string& text) {
    size_t sent = 0;
    while (sent < text.size()) {
        // MSG_NOSIGNAL: a shop that hangs up early must fail the request, not
        // kill the program with SIGPIPE.
        const ssize_t n = send(connection, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        // A send interrupted by a signal is retried, and a partial send carries on from where it
        // stopped.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw int(kSendFailed);
        sent += static_cast<size_t>(n);
    }
}

std::string readReply() {
    std::string reply;
    std::vector<char> buffer(kReadChunk);
    for (int reads = 0; reads < kMaxReads;) {
        const ssize_t n = recv(connection, buffer.data(), buffer.size(), 0);
        // An interrupted read is retried without counting toward kMaxReads.
        if (n < 0 && errno == EINTR)
            continue;
        // Closed, failed, or silent for the whole reply timeout: judge what
        // has arrived.
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n; ++i)
            reply += buffer[i] == '\0' ? ' ' : buffer[i];
        ++reads;
    }
    return reply;
}

std::string buildUploadRequest(const ShopAddress& address, const std::string& identifier,
                               const std::string& fileContents) {
    const std::string authority = hostAndPort(address);
    const std::string delimiter = std::string("--") + kBoundary;

    // The body is built first because the request header's Content-Length needs its size.
    std::string body;
    body += delimiter + kCrLf;
    body += std::string("Content-Disposition: form-data; name=\"identifier\"") + kCrLf;
    body += std::string("Content-Type: text/plain") + kCrLf;
    body += "Content-Length: " + std::to_string(identifier.size()) + kCrLf;
    body += kCrLf;
    body += identifier + kCrLf;
    body += delimiter + kCrLf;
    body += std::string("Content-Disposition: form-data; name=\"thefile\"; filename=\"out.zip\"") + kCrLf;
    body += std::string("Content-Type: application/octet-stream") + kCrLf;
    body += "Content-Length: " + std::to_string(fileContents.size()) + kCrLf;
    body += std::string("Content-Transfer-Encoding: binary") + kCrLf;
    body += kCrLf;
    body += fileContents + kCrLf;
    body += delimiter + "--" + kCrLf;

    std::string request;
    // The request line carries the absolute URL, with host and port.
    request += "POST http://" + authority + kUploadPath + " HTTP/1.1" + kCrLf;
    // HTTP/1.1 wants Host to repeat the authority of the request line, and
    // asking the shop to close after answering lets the reply end at once
    // instead of when a kept-alive connection times out.
    request += "Host: " + authority + kCrLf;
    request += std::string("Connection: close") + kCrLf;
    request += std::string("Content-Type: multipart/form-data; boundary=") + kBoundary + kCrLf;
    request += "Content-Length: " + std::to_string(body.size()) + kCrLf;
    request += kCrLf;
    request += body;
    // The shop has always received this extra line end after the body; the
    // declared length leaves it out.
    request += kCrLf;
    return request;
}

bool interpretReply(const std::string& reply, std::string& returnedId) {
    // Any of these words refuses the reply, even when _OK_ is present.
    for (const char* word : {"failed", "Failed", "FAILED"})
        if (reply.find(word) != std::string::npos)
            return false;
    if (reply.find("_OK_") == std::string::npos)
        return false;
    // e.g. "..._OK_ ID_42_ID" yields "42"; with "ID_" but no closing "_ID", the id is the rest of
    // the reply; without "ID_", returnedId is left as it was.
    const size_t idStart = reply.find("ID_");
    if (idStart != std::string::npos) {
        const size_t from = idStart + 3;
        const size_t idEnd = reply.find("_ID", from);
        returnedId = reply.substr(from, idEnd == std::string::npos ? std::string::npos : idEnd - from);
    }
    return true;
}

bool uploadFile(const char* path, const char* identifier, std::string& returnedId) {
    // Cleared first, so a failure or a reply without an id leaves it empty.
    returnedId.clear();
    try {
        const ShopAddress shop = shopAddress();
        say("Opening connection");
        connectToHost(shop.host.c_str(), "", shop.port);
        say("Connection open");
        const std::string request = buildUploadRequest(shop, identifier, readWholeFile(path));
        say("Request ready");
        sendAll(request);
        say("Request sent");
        const std::string reply = readReply();
        if (!interpretReply(reply, returnedId))
            throw int(kReplyRefused);
        closeConnection();
        return true;
    } catch (...) {
        say("Connection failure");
        closeConnection();
        return false;
    }
}
