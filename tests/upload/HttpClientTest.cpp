/*
 * Tests the upload client at three levels: the exact multipart POST bytes that buildUploadRequest
 * produces, how interpretReply turns a shop reply into a verdict and an ID, and uploadFile end to
 * end against a LoopbackHttpServer reached through the shop-host environment variable. The
 * end-to-end cases capture stdout to check the progress lines. They set the reply timeout per
 * case, and the fixture restores the default afterwards. Refused, unresolvable and malformed shop
 * addresses must fail after "Opening connection" and before any connection opens.
 */
#include <gtest/gtest.h>

#include <string>

#include "LoopbackHttpServer.h"
#include "ScopedEnv.h"
#include "TempDir.h"
#include "upload/HttpClient.h"

namespace {

// Takes an explicit size so that embedded NUL bytes survive; building the string from the const
// char* alone would stop at the first NUL.
std::string bytes(const char* text, size_t size) {
    return std::string(text, size);
}

// A file part that text-mode reading or string handling would damage.
const std::string kBinaryFile = bytes("PK\x03\x04\0\0\r\n\n\r\xff--abCDefgH--\0", 21);

}  // namespace

// Pins the request byte for byte, including the boundary and both part headers. Content-Length
// counts the body up to the CRLF of the closing boundary line, but not the blank line after it.
// For identifier "4" and empty contents that is 317. The second case is one identifier byte and
// five content bytes longer, which gives 323. Port 80 is left out of the URL and the Host line,
// while port 8080 is written.
TEST(UploadRequest, KnownBytes) {
    struct Case { ShopAddress address; std::string identifier; std::string contents; std::string expected; };
    const Case cases[] = {
        {{"shop.test", 80}, "4", "",
         "POST http://shop.test/SW/upload.php HTTP/1.1\r\n"
         "Host: shop.test\r\n"
         "Connection: close\r\n"
         "Content-Type: multipart/form-data; boundary=--abCDefgH--\r\n"
         "Content-Length: 317\r\n"
         "\r\n"
         "----abCDefgH--\r\n"
         "Content-Disposition: form-data; name=\"identifier\"\r\n"
         "Content-Type: text/plain\r\n"
         "Content-Length: 1\r\n"
         "\r\n"
         "4\r\n"
         "----abCDefgH--\r\n"
         "Content-Disposition: form-data; name=\"thefile\"; filename=\"out.zip\"\r\n"
         "Content-Type: application/octet-stream\r\n"
         "Content-Length: 0\r\n"
         "Content-Transfer-Encoding: binary\r\n"
         "\r\n"
         "\r\n"
         "----abCDefgH----\r\n"
         "\r\n"},
        {{"127.0.0.1", 8080}, "-2", bytes("a\0\r\nb", 5),
         bytes("POST http://127.0.0.1:8080/SW/upload.php HTTP/1.1\r\n"
               "Host: 127.0.0.1:8080\r\n"
               "Connection: close\r\n"
               "Content-Type: multipart/form-data; boundary=--abCDefgH--\r\n"
               "Content-Length: 323\r\n"
               "\r\n"
               "----abCDefgH--\r\n"
               "Content-Disposition: form-data; name=\"identifier\"\r\n"
               "Content-Type: text/plain\r\n"
               "Content-Length: 2\r\n"
               "\r\n"
               "-2\r\n"
               "----abCDefgH--\r\n"
               "Content-Disposition: form-data; name=\"thefile\"; filename=\"out.zip\"\r\n"
               "Content-Type: application/octet-stream\r\n"
               "Content-Length: 5\r\n"
               "Content-Transfer-Encoding: binary\r\n"
               "\r\n"
               "a\0\r\nb\r\n"
               "----abCDefgH----\r\n"
               "\r\n",
               498)},
    };
    // Both cases share one EXPECT, so the trace names the identifier in a failure message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier);
        EXPECT_EQ(buildUploadRequest(c.address, c.identifier, c.contents), c.expected);
    }
}

// Acceptance needs the literal "_OK_", and the status line's "OK" does not count. No "failed" may
// appear in any letter case. The ID is the text after the first "ID_", up to the next "_ID", or to
// the end when no end marker follows. The first "ID_" wins even when it comes before "_OK_". The
// id argument changes only for an accepted reply with an ID marker; every other case leaves "kept"
// in place.
TEST(UploadReply, MarkersDecideResultAndId) {
    struct Case { const char* reply; bool accepted; const char* id; };
    const Case cases[] = {
        {"HTTP/1.1 200 OK\r\n\r\n_OK_ stored ID_ab12_ID done", true, "ab12"},
        {"HTTP/1.1 200 OK\r\n\r\n_OK_ stored", true, "kept"},
        {"_OK_ ID_ab12 and no end", true, "ab12 and no end"},
        {"ID_x1_ID before _OK_ ID_x2_ID", true, "x1"},
        {"_OK_ upload failed", false, "kept"},
        {"Failed _OK_ ID_ab12_ID", false, "kept"},
        {"_OK_ ID_ab12_ID FAILED", false, "kept"},
        {"HTTP/1.1 200 OK\r\n\r\nstored ID_ab12_ID", false, "kept"},
        {"", false, "kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        // Seeded with a sentinel, so an untouched id can be told apart from one that was set.
        std::string id = "kept";
        EXPECT_EQ(interpretReply(c.reply, id), c.accepted);
        EXPECT_EQ(id, c.id);
    }
}

// Fixture for uploadFile: a temporary directory for the files to send, and the stdout captured
// from the last upload.
class UploadFile : public testing::Test {
protected:
    // Only a guard against a hanging test; the silent-server case shortens it.
    void SetUp() override { setReplyTimeoutMs(10000); }
    // Restores the program-wide default, so that the shortened timeouts of one test do not carry
    // over into later ones.
    void TearDown() override { setReplyTimeoutMs(kDefaultReplyTimeoutMs); }

    // Runs uploadFile with stdout captured into output.
    bool upload(const std::string& path, const char* identifier, std::string& id) {
        testing::internal::CaptureStdout();
        const bool ok = uploadFile(path.c_str(), identifier, id);
        output = testing::internal::GetCapturedStdout();
        return ok;
    }

    // Looks for the text followed by a newline, so a mention that does not end a line does not
    // count.
    bool printed(const char* line) const { return output.find(std::string(line) + "\n") != std::string::npos; }

    TempDir dir;
    std::string output;
};

// Each case starts a loopback server playing one scenario and points the shop-host variable at it.
// It then checks the result, the ID and the printed lines. id starts as "stale" and must come back
// empty on every failure and for ok_without_id, so uploadFile resets it instead of keeping the old
// value. The server's "CHECK ok" is expected in every case, the silent one included.
TEST_F(UploadFile, ServerReplyDecidesResult) {
    struct Case {
        const char* scenario;
        const char* host;      // how the client is told to reach the server
        const char* fileName;  // nullptr: the file does not exist
        std::string contents;
        int replyTimeoutMs;
        bool accepted;
        const char* id;
    };
    const Case cases[] = {
        {"ok_with_id", "localhost", "binary.zip", kBinaryFile, 10000, true, "ab12"},
        {"ok_without_id", "127.0.0.1", "empty.zip", "", 10000, true, ""},
        {"ok_and_failed", "127.0.0.1", "binary.zip", kBinaryFile, 10000, false, ""},
        {"no_ok", "127.0.0.1", nullptr, "", 10000, false, ""},
        {"nul_bytes", "127.0.0.1", "binary.zip", kBinaryFile, 10000, true, "a b"},
        {"six_chunks", "127.0.0.1", "binary.zip", kBinaryFile, 10000, true, "ab12"},
        {"never_answers", "127.0.0.1", "binary.zip", kBinaryFile, 1000, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        // A missing file still gets a path inside the directory; the server is then given an empty
        // path, so it expects no file.
        const std::string path = dir.file(c.fileName ? c.fileName : "missing.zip");
        if (c.fileName)
            writeFileBytes(path, c.contents);
        LoopbackHttpServer server({c.scenario, c.host, "-3", c.fileName ? path : ""});
        ScopedEnv env(kShopHostVariable, server.hostAndPort().c_str());
        // never_answers gets 1000 ms, so the wait for its reply ends quickly; the other cases keep
        // the fixture's 10000 ms guard.
        setReplyTimeoutMs(c.replyTimeoutMs);

        std::string id = "stale";
        EXPECT_EQ(upload(path, "-3", id), c.accepted);
        EXPECT_EQ(id, c.id);
        EXPECT_EQ(server.verdict(), "CHECK ok");
        // "Request sent" is expected even for the silent server and the missing file, so those
        // failures come after the request went out.
        EXPECT_TRUE(printed("Request sent")) << output;
        // "Connection failure" is printed exactly when the upload is not accepted, whether the
        // connection failed or the reply was rejected.
        EXPECT_EQ(printed("Connection failure"), !c.accepted) << output;
    }
}

TEST_F(UploadFile, ServerHangingUpAtOnceFailsWithoutKillingTheProgram) {
    // Far more than the socket buffers hold, so sending runs into the
    // closed connection.
    const std::string path = dir.file("large.zip");
    // 16 << 20 is 16 MiB of 'z'. A write into the closed socket must come back as an error. If it
    // raised SIGPIPE with the default action, the process would end and the test would not report
    // at all.
    writeFileBytes(path, std::string(16 << 20, 'z'));
    LoopbackHttpServer server({"close_at_once", "127.0.0.1", "6", path});
    ScopedEnv env(kShopHostVariable, server.hostAndPort().c_str());

    std::string id = "stale";
    EXPECT_FALSE(upload(path, "6", id));
    EXPECT_EQ(id, "");
    EXPECT_TRUE(printed("Connection failure")) << output;
    // "CHECK none": the server closed at once and had no request to check.
    EXPECT_EQ(server.verdict(), "CHECK none");
}

TEST_F(UploadFile, UnreachableShopFailsBeforeSending) {
    // A loopback port on which connecting is refused.
    RefusingPort refusing;
    const std::string refused = "127.0.0.1:" + std::to_string(refusing.port());
    // Names under the reserved "invalid" domain are refused without asking
    // the resolver, so this reaches no name server either.
    const char* settings[] = {"quibli-upload-test.invalid", "QUIBLI.INVALID.", refused.c_str(), "bad:host:"};
    const std::string path = dir.file("empty.zip");
    writeFileBytes(path, "");
    // The settings are an unresolvable name, the same domain in upper case with a trailing dot, a
    // refused loopback port, and a malformed host:port. Each one must fail after "Opening
    // connection" and before "Connection open".
    for (const char* setting : settings) {
        SCOPED_TRACE(setting);
        ScopedEnv env(kShopHostVariable, setting);
        std::string id = "stale";
        EXPECT_FALSE(upload(path, "4", id));
        // Cleared even though nothing was sent.
        EXPECT_EQ(id, "");
        EXPECT_TRUE(printed("Opening connection")) << output;
        EXPECT_FALSE(printed("Connection open")) << output;
        EXPECT_TRUE(printed("Connection failure")) << output;
    }
}
