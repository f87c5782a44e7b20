#include "OffscreenGL.h"

#include <GL/osmesa.h>
#include <cstdlib>

// The software renderer keeps a few allocations of its own until exit; they
// are not ours to free. Read by the leak checker of sanitizer builds only.
extern "C" const char* __lsan_default_suppressions() { return "leak:libOSMesa.so\n"; }

OffscreenGL::OffscreenGL(int width, int height) : w(width), h(height), buffer(size_t(width) * height * 4) {
    OSMesaContext ctx = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    if (!ctx)
        return;
    if (!OSMesaMakeCurrent(ctx, buffer.data(), GL_UNSIGNED_BYTE, width, height)) {
        OSMesaDestroyContext(ctx);
        return;
    }
    context = ctx;
    glViewport(0, 0, width, height);
}

OffscreenGL::~OffscreenGL() {
    // The software renderer may still be drawing on its own threads; tearing
    // the context down under them crashes.
    if (context) {
        glFinish();
        OSMesaDestroyContext(static_cast<OSMesaContext>(context));
    }
}

void OffscreenGL::clear(float r, float g, float b) {
    glClearColor(r, g, b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

OffscreenGL::Pixel OffscreenGL::pixel(int x, int y) {
    glFinish();
    uint8_t p[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, h - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
}

bool nearColour(OffscreenGL::Pixel p, int r, int g, int b, int tolerance) {
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}
