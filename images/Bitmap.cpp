#include "images/Bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#ifdef BITMAP_WITH_SERIAL
#include <atomic>
namespace {
// The upload worker makes images too, so the counter must not race.
std::atomic<int32_t> serialCounter{1};
}
#define BITMAP_NEXT_SERIAL() serial = ++serialCounter
int32_t Bitmap::peekNextSerial() { return serialCounter + 1; }
#else
#define BITMAP_NEXT_SERIAL() (void)0
#endif

Bitmap::Bitmap() { BITMAP_NEXT_SERIAL(); }

Bitmap::Bitmap(int w, int h) {
    BITMAP_NEXT_SERIAL();
    reallocate(w, h);
}

Bitmap::Bitmap(const Bitmap& other) {
    BITMAP_NEXT_SERIAL();
    *this = other;
}

Bitmap::~Bitmap() {
#ifdef BITMAP_WITH_SERIAL
    serial = -1;
#endif
    std::free(data);
}

Bitmap& Bitmap::operator=(const Bitmap& other) {
    if (this == &other)
        return *this;
    transparencyFlag = other.transparencyFlag;
    reallocate(other.width, other.height);
    if (width > 0)
        std::memcpy(data, other.data, size_t(width) * height * channels());
    return *this;
}

void Bitmap::getPixel(int x, int y, unsigned char& r, unsigned char& g, unsigned char& b) const {
    r = g = b = 0;
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    const unsigned char* p = data + (size_t(y) * width + x) * channels();
    r = p[0];
    g = p[1];
    b = p[2];
}

void Bitmap::setPixel(int x, int y, unsigned char r, unsigned char g, unsigned char b) {
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    unsigned char* p = data + (size_t(y) * width + x) * channels();
    p[0] = r;
    p[1] = g;
    p[2] = b;
}

void Bitmap::getPixel(int x, int y, unsigned char& r, unsigned char& g, unsigned char& b, unsigned char& a) const {
    r = g = b = 0;
    a = 255;
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    const unsigned char* p = data + (size_t(y) * width + x) * channels();
    r = p[0];
    g = p[1];
    b = p[2];
    if (transparencyFlag)
        a = p[3];
}

void Bitmap::setPixel(int x, int y, unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    unsigned char* p = data + (size_t(y) * width + x) * channels();
    p[0] = r;
    p[1] = g;
    p[2] = b;
    if (transparencyFlag)
        p[3] = a;
}

namespace {

// Copies one pixel between images of any channel counts, as the four-channel
// getPixel/setPixel pair would: a missing source A reads as 255, a missing
// target A is dropped.
inline void copyPixel(const unsigned char* src, int srcN, unsigned char* dst, int dstN) {
    dst[0] = src[0];
    dst[1] = src[1];
    dst[2] = src[2];
    if (dstN == 4)
        dst[3] = srcN == 4 ? src[3] : 255;
}

// Copies a run of n pixels with the conversion rules of copyPixel.
void copyRun(const unsigned char* src, int srcN, unsigned char* dst, int dstN, int n) {
    if (srcN == dstN) {
        std::memcpy(dst, src, size_t(n) * srcN);
        return;
    }
    for (int i = 0; i < n; ++i)
        copyPixel(src + size_t(i) * srcN, srcN, dst + size_t(i) * dstN, dstN);
}

// Fills n pixels with opaque black.
void fillBlack(unsigned char* dst, int dstN, int n) {
    if (dstN == 3) {
        std::memset(dst, 0, size_t(n) * 3);
        return;
    }
    for (int i = 0; i < n; ++i) {
        dst[4 * i] = dst[4 * i + 1] = dst[4 * i + 2] = 0;
        dst[4 * i + 3] = 255;
    }
}

}  // namespace

void Bitmap::extract(Bitmap& dest, int x0, int y0) const {
    // Into itself the rows would be read after being overwritten (and the
    // runs would overlap): read from an untouched copy instead.
    if (&dest == this) {
        const Bitmap source(*this);
        source.extract(dest, x0, y0);
        return;
    }
    const int dw = dest.width, dh = dest.height;
    const int sn = channels(), dn = dest.channels();
    // Columns of the window that fall inside this image.
    const long inL = std::max<long>(0, -long(x0));
    const long inR = std::min<long>(dw, long(width) - x0);
    for (int v = 0; v < dh; ++v) {
        unsigned char* row = dest.data + size_t(v) * dw * dn;
        const long y = long(y0) + v;
        if (y < 0 || y >= height || inL >= inR) {
            fillBlack(row, dn, dw);
            continue;
        }
        fillBlack(row, dn, int(inL));
        copyRun(data + (size_t(y) * width + size_t(x0 + inL)) * sn, sn, row + size_t(inL) * dn, dn, int(inR - inL));
        fillBlack(row + size_t(inR) * dn, dn, int(dw - inR));
    }
}

void Bitmap::add(const Bitmap& src, int x0, int y0) {
    if (&src == this) {
        const Bitmap source(*this);
        add(source, x0, y0);
        return;
    }
    const int sn = src.channels(), dn = channels();
    const long uL = std::max<long>(0, -long(x0));
    const long uR = std::min<long>(src.width, long(width) - x0);
    if (uL >= uR)
        return;
    for (int v = 0; v < src.height; ++v) {
        const long y = long(y0) + v;
        if (y < 0 || y >= height)
            continue;
        copyRun(src.data + (size_t(v) * src.width + size_t(uL)) * sn, sn,
                data + (size_t(y) * width + size_t(x0 + uL)) * dn, dn, int(uR - uL));
    }
}

void Bitmap::takePlace(Bitmap& other) {
    if (this == &other)
        return;
    std::free(data);
    width = other.width;
    height = other.height;
    transparencyFlag = other.transparencyFlag;
    capacity = other.capacity;
    data = other.data;
    other.width = other.height = other.capacity = 0;
    other.data = nullptr;
}

void Bitmap::reallocate(int w, int h) {
    if (w < 0 || h < 0)
        w = h = 0;
    width = w;
    height = h;
    if (w == 0)
        height = 0;
    if (height == 0)
        width = 0;
    const int64_t needed = int64_t(w) * h * (transparencyFlag ? 4 : 3);
    if (needed > INT32_MAX)
        throw std::bad_alloc();
    if (capacity < needed) {
        std::free(data);
        data = nullptr;
        capacity = int32_t(needed);
        if (int64_t(width) * height != 0) {
            data = static_cast<unsigned char*>(std::malloc(size_t(needed)));
            if (!data)
                throw std::bad_alloc();
        }
    }
    clear();
}

void Bitmap::adoptPixels(unsigned char* block, int w, int h) {
    std::free(data);
    data = block;
    width = w;
    height = h;
    capacity = int32_t(int64_t(w) * h * channels());
}

void Bitmap::clear() {
    const size_t n = size_t(width) * height;
    if (n == 0)
        return;
    fillBlack(data, channels(), int(n));
}

void Bitmap::setTransparencyFlag(bool flag) {
    if (flag == transparencyFlag)
        return;
    Bitmap tmp;
    tmp.transparencyFlag = flag;
    tmp.reallocate(width, height);
    if (width > 0)
        copyRun(data, channels(), tmp.data, tmp.channels(), width * height);
    *this = tmp;
}

void Bitmap::generateTransparency(const Bitmap& mask) {
    setTransparencyFlag(true);
    const int mn = mask.channels();
    for (int y = 0; y < height; ++y) {
        unsigned char* p = data + size_t(y) * width * 4;
        const bool rowIn = y < mask.height;
        for (int x = 0; x < width; ++x)
            p[4 * x + 3] = rowIn && x < mask.width ? mask.data[(size_t(y) * mask.width + x) * mn] : 0;
    }
}

void Bitmap::splitX(Bitmap& dest) const {
    // Mirroring in place is the natural call for a photo; it mirrors from a
    // copy so that no pixel is read after it was written.
    if (&dest == this) {
        const Bitmap source(*this);
        source.splitX(dest);
        return;
    }
    dest = *this;
    const int n = channels();
    for (int y = 0; y < height; ++y) {
        const unsigned char* src = data + size_t(y) * width * n;
        unsigned char* dst = dest.data + size_t(y) * width * n;
        for (int x = 0; x < width; ++x)
            std::memcpy(dst + size_t(x) * n, src + size_t(width - 1 - x) * n, n);
    }
}

void Bitmap::splitY(Bitmap& dest) const {
    if (&dest == this) {
        const Bitmap source(*this);
        source.splitY(dest);
        return;
    }
    dest = *this;
    const size_t rowBytes = size_t(width) * channels();
    for (int y = 0; y < height; ++y)
        std::memcpy(dest.data + size_t(y) * rowBytes, data + size_t(height - 1 - y) * rowBytes, rowBytes);
}

namespace {

// Transposes a w x h image of n-byte pixels from src into dst (h x w), in
// cache-sized tiles.
template <int N>
void transposeTiles(const unsigned char* src, unsigned char* dst, int w, int h) {
    constexpr int kTile = 32;
    for (int y0 = 0; y0 < h; y0 += kTile) {
        const int y1 = std::min(h, y0 + kTile);
        for (int x0 = 0; x0 < w; x0 += kTile) {
            const int x1 = std::min(w, x0 + kTile);
            for (int y = y0; y < y1; ++y) {
                const unsigned char* s = src + (size_t(y) * w + x0) * N;
                for (int x = x0; x < x1; ++x, s += N) {
                    unsigned char* d = dst + (size_t(x) * h + y) * N;
                    for (int c = 0; c < N; ++c)
                        d[c] = s[c];
                }
            }
        }
    }
}

}  // namespace

void Bitmap::transpose() {
    // One scratch buffer per thread, kept between calls.
    thread_local std::vector<unsigned char> old;
    const size_t bytes = size_t(width) * height * channels();
    if (bytes == 0) {
        std::swap(width, height);
        return;
    }
    old.assign(data, data + bytes);
    if (transparencyFlag)
        transposeTiles<4>(old.data(), data, width, height);
    else
        transposeTiles<3>(old.data(), data, width, height);
    std::swap(width, height);
}

void Bitmap::resize(int w, int h) {
    if (width == 0 || height == 0 || w == 0 || h == 0) {
        reallocate(w, h);
        return;
    }
    if (w == width && h == height)
        return;
    Bitmap tmp;
    tmp.transparencyFlag = transparencyFlag;
    tmp.reallocate(w, h);
    const int n = channels();
    std::vector<int> sx(static_cast<size_t>(w));
    for (int j = 0; j < w; ++j) {
        int s = int(double(j) * width / w + 0.5);
        sx[size_t(j)] = s >= width ? width - 1 : s;
    }
    for (int i = 0; i < h; ++i) {
        int sy = int(double(i) * height / h + 0.5);
        if (sy >= height)
            sy = height - 1;
        const unsigned char* srcRow = data + size_t(sy) * width * n;
        unsigned char* dstRow = tmp.data + size_t(i) * w * n;
        if (n == 3) {
            for (int j = 0; j < w; ++j) {
                const unsigned char* s = srcRow + size_t(sx[size_t(j)]) * 3;
                dstRow[3 * j] = s[0];
                dstRow[3 * j + 1] = s[1];
                dstRow[3 * j + 2] = s[2];
            }
        } else {
            for (int j = 0; j < w; ++j)
                std::memcpy(dstRow + size_t(j) * 4, srcRow + size_t(sx[size_t(j)]) * 4, 4);
        }
    }
    takePlace(tmp);
}

namespace {

// One target column of the horizontal area pass: the source interval
// [left, right) it covers, split into a partly covered first pixel, whole
// pixels first..last-1 and a partly covered last pixel.
struct Span {
    int leftPixel;   // floor(left)
    int first;
    int last;
    double wFirst;   // first - left
    double wLast;    // right - last
    double total;    // all weights, summed in the order they are applied
};

std::vector<Span> makeSpans(int W, int N) {
    std::vector<Span> spans(static_cast<size_t>(N));
    for (int i = 0; i < N; ++i) {
        const double left = double(i) * W / N;
        const double right = double(i + 1) * W / N;
        Span& s = spans[size_t(i)];
        s.leftPixel = int(std::floor(left));
        s.first = left == std::floor(left) ? int(left) : s.leftPixel + 1;
        s.last = int(std::floor(right));
        s.wFirst = s.first - left;
        s.wLast = right - s.last;
        double t = 0;
        t += s.wFirst;
        t += s.wLast;
        for (int k = s.first; k < s.last; ++k)
            t += 1;
        s.total = t;
    }
    return spans;
}

// Horizontal area resampling of every row, from src (W wide) into dst (N
// wide). Both have C channels. Each channel's sum is accumulated in double
// precision in the order: first partial pixel, last partial pixel, then the
// whole pixels; the quotient is truncated (it is never negative).
template <int C>
void rsRows(const unsigned char* src, int W, unsigned char* dst, int N, int rows) {
    const std::vector<Span> spans = makeSpans(W, N);
    for (int y = 0; y < rows; ++y) {
        const unsigned char* s = src + size_t(y) * W * C;
        unsigned char* d = dst + size_t(y) * N * C;
        for (int i = 0; i < N; ++i, d += C) {
            const Span& sp = spans[size_t(i)];
            if (sp.first > sp.last) {
                for (int c = 0; c < C; ++c)
                    d[c] = s[size_t(sp.last) * C + c];
                continue;
            }
            const unsigned char* pFirst = s + size_t(sp.leftPixel) * C;
            // The pixel at column W lies outside and reads as opaque black;
            // its weight there is always 0.
            static const unsigned char kOutside[4] = {0, 0, 0, 255};
            const unsigned char* pLast = sp.last < W ? s + size_t(sp.last) * C : kOutside;
            double sum[C];
            for (int c = 0; c < C; ++c) {
                sum[c] = 0;
                sum[c] += sp.wFirst * pFirst[c];
                sum[c] += sp.wLast * pLast[c];
            }
            for (const unsigned char* p = s + size_t(sp.first) * C, *e = s + size_t(sp.last) * C; p < e; p += C)
                for (int c = 0; c < C; ++c)
                    sum[c] += p[c];
            for (int c = 0; c < C; ++c)
                d[c] = static_cast<unsigned char>(static_cast<long>(sum[c] / sp.total) & 255);
        }
    }
}

}  // namespace

// Horizontal pass of resizeHQ: each row y of dest comes from row y of src.
static void rsWidth(const Bitmap& src, Bitmap& dest) {
    const int W = src.getWidth(), N = dest.getWidth(), rows = dest.getHeight();
    if (N == 0 || rows == 0)
        return;
    if (W == 0) {
        // An empty source reads as opaque black with total weight 0, and
        // 0 / 0 ends as 0 in every channel.
        std::memset(dest.getData(), 0, size_t(N) * rows * dest.channels());
        return;
    }
    const int n = dest.channels();
    const int validRows = std::min(rows, src.getHeight());  // equal inside resizeHQ
    if (n == 4 && src.channels() == 4)
        rsRows<4>(src.getData(), W, dest.getData(), N, validRows);
    else if (n == 3 && src.channels() == 3)
        rsRows<3>(src.getData(), W, dest.getData(), N, validRows);
    else {
        Bitmap same(src);
        same.setTransparencyFlag(dest.getTransparencyFlag());
        rsWidth(same, dest);
    }
}

namespace {

// Vertical area pass from src (rowsIn rows of rowBytes) into dst (rowsOut
// rows). Every target pixel gets exactly the arithmetic of the horizontal
// pass applied to its column, so running it on rows gives the same bytes as
// transposing, resampling rows and transposing back, without the copies.
template <int C>
void rsColumns(const unsigned char* src, int rowsIn, int width, unsigned char* dst, int rowsOut) {
    const std::vector<Span> spans = makeSpans(rowsIn, rowsOut);
    const size_t rowBytes = size_t(width) * C;
    std::vector<double> sum(rowBytes);
    for (int j = 0; j < rowsOut; ++j) {
        const Span& sp = spans[size_t(j)];
        unsigned char* d = dst + size_t(j) * rowBytes;
        if (sp.first > sp.last) {
            std::memcpy(d, src + size_t(sp.last) * rowBytes, rowBytes);
            continue;
        }
        const unsigned char* rowFirst = src + size_t(sp.leftPixel) * rowBytes;
        if (sp.last < rowsIn) {
            const unsigned char* rowLast = src + size_t(sp.last) * rowBytes;
            for (size_t k = 0; k < rowBytes; ++k) {
                double v = 0;
                v += sp.wFirst * rowFirst[k];
                v += sp.wLast * rowLast[k];
                sum[k] = v;
            }
        } else {
            // The row past the end reads as opaque black, with weight 0.
            for (size_t k = 0; k < rowBytes; ++k) {
                double v = 0;
                v += sp.wFirst * rowFirst[k];
                v += sp.wLast * ((C == 4 && k % 4 == 3) ? 255 : 0);
                sum[k] = v;
            }
        }
        for (int r = sp.first; r < sp.last; ++r) {
            const unsigned char* row = src + size_t(r) * rowBytes;
            for (size_t k = 0; k < rowBytes; ++k)
                sum[k] += row[k];
        }
        for (size_t k = 0; k < rowBytes; ++k)
            d[k] = static_cast<unsigned char>(static_cast<long>(sum[k] / sp.total) & 255);
    }
}

}  // namespace

// Area resampling in two passes: rows first, then columns, each the exact
// average of the source interval a target pixel covers.
void Bitmap::resizeHQ(int w, int h) {
    if (w == width && h == height)
        return;
    if (width == 0 || height == 0) {
        // Averaging over nothing gives 0 in every channel, A included.
        reallocate(w, h);
        if (width > 0)
            std::memset(data, 0, size_t(width) * height * channels());
        return;
    }
    Bitmap tmp;
    tmp.transparencyFlag = transparencyFlag;
    tmp.reallocate(w, height);
    rsWidth(*this, tmp);
    reallocate(w, h);
    if (width == 0)
        return;
    if (transparencyFlag)
        rsColumns<4>(tmp.data, tmp.height, w, data, h);
    else
        rsColumns<3>(tmp.data, tmp.height, w, data, h);
}
