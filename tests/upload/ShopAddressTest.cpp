/*
 * Checks how the shop address comes from the environment variable named by kShopHostVariable:
 * parseShopAddress on its own, the URLs shopUrl builds from the setting, and what a malformed
 * setting gives. Each environment case runs under a ScopedEnv, so the variable is put back when
 * the case ends.
 */
#include <gtest/gtest.h>

#include "ScopedEnv.h"
#include "upload/ShopAddress.h"

TEST(ShopAddress, ParsesHostWithOptionalPort) {
    struct Case { const char* text; bool accepted; const char* host; int port; };
    const Case cases[] = {
        {"localhost", true, "localhost", 80},
        {"127.0.0.1:8080", true, "127.0.0.1", 8080},
        {"staging-1.shop.test:1", true, "staging-1.shop.test", 1},
        {"shop.test:65535", true, "shop.test", 65535},
        {"", false, "", 0},
        {":8080", false, "", 0},
        {"shop.test:", false, "", 0},
        {"shop.test:0", false, "", 0},
        {"shop.test:65536", false, "", 0},
        {"shop.test:80x", false, "", 0},
        {"shop.test:80:81", false, "", 0},
        {"-shop.test", false, "", 0},
        {"shop test", false, "", 0},
        {"shop.test\r\nX-Injected: 1", false, "", 0},
        {"shop.test/evil?x=", false, "", 0},
        {"shop.test&calc", false, "", 0},
        {"user@shop.test", false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Pre-filled with values no case expects, so a rejected input is seen to leave the address
        // unchanged rather than half-written.
        ShopAddress address{"untouched", 1234};
        ASSERT_EQ(parseShopAddress(c.text, address), c.accepted);
        EXPECT_EQ(address.host, c.accepted ? c.host : "untouched");
        EXPECT_EQ(address.port, c.accepted ? c.port : 1234);
    }
}

TEST(ShopAddress, EnvironmentChangesOnlyHostAndPortOfUrls) {
    struct Case { const char* setting; const char* url; };
    const Case cases[] = {
        {nullptr, "http://shop.quibli.example/SW/guide.html"},
        {"", "http://shop.quibli.example/SW/guide.html"},
        {"staging.shop.test", "http://staging.shop.test/SW/guide.html"},
        {"127.0.0.1:8080", "http://127.0.0.1:8080/SW/guide.html"},
        {"127.0.0.1:80", "http://127.0.0.1/SW/guide.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "(unset)");
        ScopedEnv env(kShopHostVariable, c.setting);
        EXPECT_EQ(shopUrl("/SW/guide.html"), c.url);
    }
}

TEST(ShopAddress, MalformedSettingNeverFallsBackToTheBuiltInShop) {
    ScopedEnv env(kShopHostVariable, "127.0.0.1:port");
    // A malformed setting gives an empty host instead of the built-in shop, plus a message on
    // stdout naming the variable, captured here.
    testing::internal::CaptureStdout();
    EXPECT_EQ(shopHost(), "");
    EXPECT_EQ(shopPort(), 80);
    EXPECT_NE(testing::internal::GetCapturedStdout().find(kShopHostVariable), std::string::npos);
}
