// The photo texture: step entries and buttons only choose its image; the
// draw that next uses it uploads it.
#include "FaceTestSupport.h"

#include "face/photos/PhotoTexture.h"

namespace {

using PhotoTexture = FaceCreatorTest;

GLint boundTexture() {
    GLint name = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
    return name;
}

GLint boundWidth() {
    GLint width = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    return width;
}

}  // namespace

TEST_F(PhotoTexture, EnteringAStepChoosesTheImageAndTheDrawUploadsIt) {
    resetFaceCreator();
    imageStore().put("image_front.bmp", Bitmap(64, 32));
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);

    enterStep(kStepFrontOutline);
    selectPhotoImage("image_front.bmp");
    EXPECT_EQ(faceState().boundImage, "image_front.bmp");
    // Nothing bound, nothing enabled: no GL happened.
    EXPECT_EQ(boundTexture(), 0);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));

    usePhotoTexture();
    EXPECT_NE(boundTexture(), 0);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(boundWidth(), 64);

    // A changed image under the same name is uploaded again at the next use.
    imageStore().put("image_front.bmp", Bitmap(16, 16));
    selectPhotoImage("image_front.bmp");
    glBindTexture(GL_TEXTURE_2D, 0);
    usePhotoTexture();
    EXPECT_EQ(boundWidth(), 16);
}
