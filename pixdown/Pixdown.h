#pragma once

// The size pixdown reduces an image to: both sides halved (truncating) until
// either side is at most 512.
void pixdownTargetSize(int width, int height, int& w, int& h);

// Shrinks the BMP at path in place and rewrites it plain in the own layout;
// a missing or unreadable file becomes a 1 x 1 black image.
void pixdownFile(const char* path);
