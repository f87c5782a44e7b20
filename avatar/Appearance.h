#pragma once

#include "geometry/Point.h"

class Bitmap;
class Mesh;

// How the parts of the figure are shown: the body's skin painted in the
// face's skin colour, the t-shirt print, recoloured hair, the body scaled by
// the head size and the basis fitted under the feet. The pure operations
// take their inputs as arguments; the ones below them work on avatarState().

// The skin colour: the 6 x 6 block of the face texture around
// (w * 160 / 320, h * 307 / 320) averaged, then brightness and contrast
// (each -1 to 1) applied per channel.
void skinColour(const Bitmap& faceTexture, double brightness, double contrast, unsigned char rgb[3]);
// The same from the face's measured skin tone: the middle 6 pixels of the
// face texture's last row, where the face creator fades the neck fully into
// the skin colour it measured on the face. The body's skin starts there.
void measuredSkinColour(const Bitmap& faceTexture, double brightness, double contrast, unsigned char rgb[3]);

// A skin mask pixel marks skin unless it is near-black (all channels <= 1)
// or near-white (all channels >= 254).
bool isSkinMaskPixel(unsigned char r, unsigned char g, unsigned char b);

// composed = clothes with every skin position of the mask painted: the
// default grey for the default face (faceNumber -1), the skin colour on a
// catalogue body (bodyId not -1), otherwise left as clothes. Then the
// t-shirt picture, when not empty, centred at (384, 80) on body 1 and
// (384, 406) on body 3.
void composeBodyTexture(const Bitmap& clothes, const Bitmap& skinMask, const unsigned char skin[3],
                        const unsigned char defaultGrey[3], int faceNumber, int bodyId, const Bitmap& tshirt,
                        Bitmap& composed);

// Shrinks a picture for the t-shirt to 64 pixels on its longer side,
// keeping its aspect (nearest pixel), and makes it three-channel. False,
// with the picture left as it is, when it is not wider than 1 or lower than
// 2 pixels.
bool makeTshirtPicture(Bitmap& picture);

// displayed = loaded with every pixel that is neither near-black (all
// channels <= 4) nor near-white (all >= 251) scaled per channel so that the
// average of those pixels becomes colour.
void recolourHairTexture(const Bitmap& loaded, const unsigned char colour[3], Bitmap& displayed);

// displayed = source scaled by 0.25 + 0.75 headSize about (0, -0.2, -0.25).
void scaleBodyMesh(const Mesh& source, double headSize, Mesh& displayed);

// Reshapes the basis in place to a 0.12 high slab 1.1 times as wide and 1.2
// times as deep as the figure, its top 0.025 above the figure's lowest
// point, and rebuilds its texture coordinates so that a picture shows
// straight on its front faces.
void fitBasisMesh(Mesh& basis, const Point& figureMinimum, const Point& figureMaximum);

// On avatarState():
// Recomposes the body texture (nothing when neither face nor body is there).
void updateBodyTexture();
// Recolours the displayed hair when hair and a hair colour are both chosen.
void updateHairColour();
// Rescales the displayed body mesh from its source by the head size.
void updateBodyScale();
