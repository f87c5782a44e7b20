/*
 * Works out where the shop lives and builds shop URLs from it. The address comes from the
 * environment variable named by kShopHostVariable, given as host or host:port, or else from a
 * built-in name. shopAddress reads the environment afresh on each call, so shopHost, shopPort and
 * shopUrl each see its current value.
 */
#include "upload/ShopAddress.h"

#include <cstdio>
#include <cstdlib>

const char* const kShopHostVariable = "QUIBLI_SHOP_HOST";

// FIXME: replace with the shop's real host name before a release. A name
// under the reserved .example domain keeps builds from reaching anybody's
// server by accident.
const char* const kBuiltInShopHost = "shop.quibli.example";

namespace {

bool isHostCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-';
}

bool parsePort(const std::string& text, int& port) {
    // More than five digits is rejected before the loop, so value cannot overflow; 65535 is the
    // highest TCP port.
    if (text.empty() || text.size() > 5)
        return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 65535)
        return false;
    port = value;
    return true;
}

}  // namespace

bool parseShopAddress(const std::string& text, ShopAddress& out) {
    // Only the first colon splits: "shop:8080" gives host "shop" and port 8080, while "a:b:c"
    // fails on the port text "b:c".
    const size_t colon = text.find(':');
    const std::string host = text.substr(0, colon);
    int port = 80;
    if (colon != std::string::npos && !parsePort(text.substr(colon + 1), port))
        return false;
    // 253 is the longest name DNS can carry.
    if (host.empty() || host.size() > 253 || host.front() == '-' || host.front() == '.')
        return false;
    for (char c : host)
        if (!isHostCharacter(c))
            return false;
    out.host = host;
    out.port = port;
    return true;
}

ShopAddress shopAddress() {
    ShopAddress address;
    const char* value = std::getenv(kShopHostVariable);
    if (value == nullptr || *value == '\0') {
        address.host = kBuiltInShopHost;
        return address;
    }
    if (!parseShopAddress(value, address)) {
        std::printf("%s is not host or host:port, shop not reachable\n", kShopHostVariable);
        std::fflush(stdout);
        // An empty host makes every later connection fail at once rather than reach the built-in
        // host; each call with a bad value prints the message again.
        address.host.clear();
    }
    return address;
}

std::string shopHost() {
    return shopAddress().host;
}

int shopPort() {
    return shopAddress().port;
}

std::string hostAndPort(const ShopAddress& address) {
    // Port 80 is the HTTP default, so it is left out of the text.
    if (address.port == 80)
        return address.host;
    return address.host + ":" + std::to_string(address.port);
}

std::string shopUrl(const std::string& path) {
    return "http://" + hostAndPort(shopAddress()) + path;
}
