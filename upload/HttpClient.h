#pragma once

#include <string>

#include "upload/ShopAddress.h"

// A minimal HTTP/1.1 client for the order upload: one process-wide socket,
// a request assembled byte by byte and a reply judged by its marker words.
// It runs on the upload worker only; requests never overlap.
//
// connectToHost, sendAll and readReply throw an int on failure; uploadFile
// catches everything and answers false.

constexpr int kConnectTimeoutMs = 3000;

// Longest wait for one send or read to make progress. A server that accepts
// the connection and then stays silent ends the request after this long
// instead of holding the worker for ever. One minute leaves a slow shop time
// to unpack and store an order before it answers.
constexpr int kDefaultReplyTimeoutMs = 60000;

// Sets the wait used by connections opened from now on (tests shorten it);
// values below 1 ms count as 1 ms.
void setReplyTimeoutMs(int milliseconds);
int replyTimeoutMs();

// Resolves host (AF_INET, first address) or, when that fails, parses
// fallbackAddress as a dotted address, and connects the process-wide socket
// to it within kConnectTimeoutMs. Names under the reserved "invalid" domain
// and empty names fail at once without asking the resolver. Throws on any
// failure, leaving no socket open.
void connectToHost(const char* host, const char* fallbackAddress, int port);

// Closes the socket if open.
void closeConnection();

// Sends every byte of text, however many calls that takes. Throws when the
// peer goes away or no byte leaves within the reply timeout.
void sendAll(const std::string& text);

// Reads until the peer closes, a read fails or waits longer than the reply
// timeout, at most five reads of up to 0x3FFFF bytes. NUL bytes come back as
// spaces so the reply can be searched as text.
std::string readReply();

// The complete upload request for the shop at address: an absolute-form
// request line, Host, Connection: close, and a multipart body with the
// identifier field and the file part (always named "out.zip").
std::string buildUploadRequest(const ShopAddress& address, const std::string& identifier,
                               const std::string& fileContents);

// True when reply contains "_OK_" and none of "failed", "Failed", "FAILED".
// Then returnedId is the text between the first "ID_" and the next "_ID"
// (to the end without one), or stays untouched when there is no "ID_".
bool interpretReply(const std::string& reply, std::string& returnedId);

// Posts the file at path (empty when it cannot be read) with identifier to
// the shop's upload page. Returns true when the shop accepted it, with the
// order id it gave in returnedId (empty when none); false on any failure.
// Prints its progress and "Connection failure" to standard output.
bool uploadFile(const char* path, const char* identifier, std::string& returnedId);
