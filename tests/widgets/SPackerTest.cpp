/*
 * Checks how SPacker::arrange lays out its children. Visible children are placed one after another
 * along the main axis with a spacing of 8, and the whole run is aligned by hAlign and vAlign. An
 * invisible child takes no room and sits where the next child starts. Positions are relative to
 * the packer, and a child's size stays as the first arrange found it. The end alignment on the
 * main axis lands one pixel further than on the cross axis.
 */
#include "widgets/SPacker.h"

#include "OffscreenGL.h"
#include "ToolkitTestSupport.h"

namespace {

class Packer : public ToolkitTest {};

// A packer of 100 x 40 holding a 30 x 10 child, an invisible 50 x 12 child
// and a 20 x 16 child, with the default spacing 8: the run is 58 long.
struct Row {
    Bitmap a = solidBitmap(30, 10), hidden = solidBitmap(50, 12), b = solidBitmap(20, 16);
    SWidget first, invisible, last;
    SPacker packer;
    Row() {
        first.normalBitmap = &a;
        invisible.normalBitmap = &hidden;
        invisible.opacity = 0;
        last.normalBitmap = &b;
        packer.setWidth(100);
        packer.setHeight(40);
        packer.add(&first);
        packer.add(&invisible);
        packer.add(&last);
    }
};

}  // namespace

TEST_F(Packer, AlignsARowAndSkipsInvisibleChildren) {
    struct Case { int hAlign, vAlign; int firstX, lastX; int firstY, hiddenY, lastY; };
    // Main axis: the start puts the 58-long run at 0, the centre at (100 - 58) / 2 = 21 and the
    // end at 100 - 58 + 1 = 43, and the last child follows 30 + 8 = 38 later. Cross axis in a
    // height of 40: the centre gives (40 - h) / 2 and the end gives 40 - h with no extra pixel,
    // e.g. 24 for the 16-high child. An hAlign of -5 acts as -1 and a vAlign of 7 acts as 1.
    const Case cases[] = {
        {-1, -1, 0, 38, 0, 0, 0},
        {0, 0, 21, 59, 15, 14, 12},
        {1, 1, 43, 81, 30, 28, 24},  // 81 + 20 = 101: one pixel past the right edge
        {-5, 7, 0, 38, 30, 28, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hAlign << ", " << c.vAlign);
        // Each case builds a fresh Row, so no earlier arrange, whose sizes stick, carries over
        // into it.
        Row row;
        row.packer.hAlign = c.hAlign;
        row.packer.vAlign = c.vAlign;
        row.packer.arrange();
        EXPECT_EQ(row.first.pixelX(), c.firstX);
        EXPECT_EQ(row.invisible.pixelX(), c.lastX);  // sits where the next child starts
        EXPECT_EQ(row.last.pixelX(), c.lastX);
        EXPECT_EQ(row.first.pixelY(), c.firstY);
        EXPECT_EQ(row.invisible.pixelY(), c.hiddenY);
        EXPECT_EQ(row.last.pixelY(), c.lastY);
        EXPECT_EQ(row.last.pixelWidth(), 20);
        EXPECT_EQ(row.last.pixelHeight(), 16);
    }
}

TEST_F(Packer, AlignsAColumn) {
    struct Case { int vAlign, hAlign; int y, x; };
    // The main axis is vertical here: the centre is (100 - 30) / 2 = 35 and the end is 100 - 30 +
    // 1 = 71, while the end on the cross axis is only 100 - 30 = 70.
    const Case cases[] = {{-1, -1, 0, 0}, {0, 0, 35, 35}, {1, 1, 71, 70}};  // B = A = 100, child 30 x 30
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vAlign);
        Bitmap image = solidBitmap(30, 30);
        SWidget child;
        child.normalBitmap = &image;
        SPacker packer;
        packer.horizontal = false;
        packer.setWidth(100);
        packer.setHeight(100);
        packer.add(&child);
        packer.vAlign = c.vAlign;
        packer.hAlign = c.hAlign;
        packer.arrange();
        EXPECT_EQ(child.pixelY(), c.y);
        EXPECT_EQ(child.pixelX(), c.x);
    }
}

TEST_F(Packer, AllInvisibleChildrenSitAtTheStartOfAnEmptyRun) {
    struct Case { int hAlign; int x; };
    // With no visible child, the results match a run of length -8: centring gives (100 + 8) / 2 =
    // 54 and the end gives 100 + 8 + 1 = 109.
    const Case cases[] = {{-1, 0}, {0, 54}, {1, 109}};  // (A + spacing) / 2 and A + spacing + 1
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hAlign);
        Row row;
        row.first.opacity = 0;
        row.last.opacity = 0;
        row.packer.hAlign = c.hAlign;
        row.packer.arrange();
        EXPECT_EQ(row.first.pixelX(), c.x);
        EXPECT_EQ(row.last.pixelX(), c.x);
    }
}

TEST_F(Packer, PlacesRelativeToItselfAndFreezesChildSizes) {
    Row row;
    row.packer.setX(50);
    row.packer.setY(60);
    row.packer.arrange();
    // With the default alignment, the run starts at the packer's own corner, so the last child
    // sits 38 to the right of x 50 and at y 60.
    EXPECT_EQ(row.last.pixelX(), 50 + 38);
    EXPECT_EQ(row.last.pixelY(), 60);

    // The first arrange fixed the child at 30 x 10, so a larger bitmap set later changes neither
    // its size nor the place of the child after it.
    Bitmap bigger = solidBitmap(70, 70);
    row.first.normalBitmap = &bigger;
    row.packer.arrange();
    EXPECT_EQ(row.first.pixelWidth(), 30);
    EXPECT_EQ(row.first.pixelHeight(), 10);
    EXPECT_EQ(row.last.pixelX(), 50 + 38);
}

TEST_F(Packer, DrawArrangesFirst) {
    OffscreenGL gl(400, 300);
    ASSERT_TRUE(gl.isOk());
    Row row;
    row.packer.hAlign = 1;
    // draw() arranges before drawing, so the end alignment shows up with no explicit arrange call.
    row.packer.draw();
    EXPECT_EQ(row.last.pixelX(), 81);
}
