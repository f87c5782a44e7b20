// Ordering a dressed figure in the real program: a saved face on body 1 with
// hair, an accessory, a base and colours is ordered at 4 inches from a shop
// on 127.0.0.1; the shop receives a package that real readers accept, and
// after the shop's wait the shop button opens the order's page through the
// desktop opener, here a stand-in first on PATH that records its arguments.
//
// Where things are is found by building the same screen in this process
// from the same files, as the figure test does.

#include "MainScreenDriver.h"
#include "OrderShop.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

TEST(OrderGui, OrderADressedFigureAndOpenItsShopPage) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the order waits 46 s for the shop; it runs in the optimised configuration only";
#endif
    if (!guiToolsAvailable())
        SKIP_FOR_MISSING_TOOL(guiToolsMissingMessage());

    TempDir offline;
    linkProgramData(offline.path());
    saveSampleFaceOne(offline.path());
    const MainScreenLayout layout = mainScreenLayout(offline.path());
    const auto& items = layout.items;
    ASSERT_TRUE(items.at("face").count(1));

    // The shop, and the desktop opener's stand-in.
    OrderShop shop;

    QuibliSession session;
    linkProgramData(session.work.path());
    saveSampleFaceOne(session.work.path());
    std::string why;
    const bool started = shop.start(session, &why);
    ASSERT_TRUE(started) << why;
    MainScreenDriver d(session);
    ASSERT_TRUE(d.dismissLogo()) << "the start-up logo did not go";

    EXPECT_TRUE(d.clickChangesFigure(items.at("face").at(1))) << "face 1";
    ASSERT_NO_FATAL_FAILURE(dressFigure(d, layout,
                                        {{"body 1", 1, "body", 1},
                                         {"hair 2", 2, "hair", 2},
                                         {"accessory 0", 3, "face_acc", 0},
                                         {"base 0", 4, "basis", 0},
                                         {"base colour 2", -1, "basis_color", 2}}));

    // The upload button fades in for a saved face on a catalogue body; its
    // dialog offers 4 inches for body 1.
    ASSERT_TRUE(d.orderFourInches(layout)) << session.app.output();
    ASSERT_TRUE(session.app.waitForOutput("Upload done")) << session.app.output();
    const auto uploaded = std::chrono::steady_clock::now();
    ASSERT_EQ(shop.server.verdict(), "CHECK ok");

    // Face 1 and 2, hair, accessory, body, base: one shape and one JPEG each.
    checkReceivedPackage(shop.received, shop.tools.file("unpacked"), 6);

    ASSERT_NO_FATAL_FAILURE(expectShopPageAfterItsWait(d, layout, uploaded, shop.record, shop.server.hostAndPort()));
    EXPECT_FALSE(fs::exists(session.work.file("Documents/out_data")));
}
