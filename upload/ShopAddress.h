#pragma once

#include <string>

// Where the vendor's web shop lives. The host is built in; for tests and
// staging the environment variable QUIBLI_SHOP_HOST ("host" or "host:port")
// points every shop address (upload, shop page, guide page) elsewhere. Only
// the host and port change; paths stay as the callers give them.

extern const char* const kShopHostVariable;  // "QUIBLI_SHOP_HOST"
extern const char* const kBuiltInShopHost;

struct ShopAddress {
    std::string host;  // a host name or dotted IPv4 address
    int port = 80;
};

// Parses "host" or "host:port". The host may hold only letters, digits, '.'
// and '-' (so it cannot smuggle header lines, URL parts or shell words into
// the places it is copied to); the port is decimal 1..65535. Returns false
// and leaves out untouched for anything else.
bool parseShopAddress(const std::string& text, ShopAddress& out);

// The built-in address, or the one in QUIBLI_SHOP_HOST when that is set and
// not empty. A malformed value is never replaced by the built-in host, so a
// mistyped staging setting cannot send orders to the real shop: the host is
// then empty, which no connection accepts, and a line says why on standard
// output. Reads the environment on every call.
ShopAddress shopAddress();
std::string shopHost();
int shopPort();

// "host" for port 80, "host:port" otherwise: the authority of a URL and the
// value of the Host header.
std::string hostAndPort(const ShopAddress& address);

// "http://" + host (with ":port" when not 80) + path, path starting with '/'.
std::string shopUrl(const std::string& path);
