/*
 * Checks the named bitmap store. get makes an empty entry on first use and returns that same entry
 * afterwards. put copies a bitmap into a name's single entry, find matches names exactly, and
 * clear empties the shared store returned by imageStore().
 */
#include "face/wizard/ImageStore.h"
#include "images/Bitmap.h"

#include <gtest/gtest.h>

namespace {

TEST(ImageStore, GetCreatesAnEmptyEntryThatFindThenSees) {
    ImageStore store;
    EXPECT_EQ(store.find("step26.bmp"), nullptr);
    Bitmap* made = store.get("step26.bmp");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getWidth(), 0);
    EXPECT_EQ(made->getHeight(), 0);
    EXPECT_EQ(store.find("step26.bmp"), made);
    // A second get of the same name returns the existing entry rather than adding one, so the size
    // stays 1.
    EXPECT_EQ(store.get("step26.bmp"), made);
    EXPECT_EQ(store.size(), 1);
}

TEST(ImageStore, PutCopiesIntoTheExistingEntry) {
    ImageStore store;
    Bitmap red(4, 3);
    red.setPixel(1, 1, 255, 0, 0);
    store.put("image_front.bmp", red);
    Bitmap* stored = store.find("image_front.bmp");
    ASSERT_NE(stored, nullptr);
    EXPECT_NE(stored, &red);
    red.setPixel(1, 1, 0, 0, 255);  // the store keeps its own copy
    unsigned char r, g, b;
    stored->getPixel(1, 1, r, g, b);
    EXPECT_EQ(int(r), 255);

    Bitmap wide(7, 2);
    wide.setTransparencyFlag(true);
    store.put("image_front.bmp", wide);
    // The second put overwrites in place: the pointer found earlier still names the entry, which
    // now holds the 7-wide bitmap and its transparency flag.
    EXPECT_EQ(store.find("image_front.bmp"), stored);
    EXPECT_EQ(stored->getWidth(), 7);
    EXPECT_TRUE(stored->getTransparencyFlag());
    EXPECT_EQ(store.size(), 1);
}

TEST(ImageStore, NamesMatchWholeAndExactly) {
    ImageStore store;
    store.put("", Bitmap(1, 1));
    store.put("handle0.bmp", Bitmap(2, 2));
    store.put("handle1.bmp", Bitmap(3, 3));
    struct Case {
        const char* name;
        int width;  // -1: absent
    };
    // Near misses of a stored name find nothing: a missing extension, other letter case and a
    // trailing space.
    const Case cases[] = {{"", 1}, {"handle0.bmp", 2}, {"handle1.bmp", 3}, {"handle0", -1},
                          {"HANDLE0.BMP", -1}, {"handle0.bmp ", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bitmap* b = store.find(c.name);
        if (c.width < 0) {
            EXPECT_EQ(b, nullptr);
        } else {
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->getWidth(), c.width);
        }
    }
}

TEST(ImageStore, ClearForgetsEverything) {
    ImageStore& store = imageStore();
    store.put("step40.bmp", Bitmap(4, 4));
    store.clear();
    EXPECT_EQ(store.size(), 0);
    EXPECT_EQ(store.find("step40.bmp"), nullptr);
    // clear leaves the shared store object itself in place; only its contents go.
    EXPECT_EQ(&imageStore(), &store);
}

}  // namespace
