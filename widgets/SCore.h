#pragma once

#include <cstdint>
#include <string>
#include <vector>

class SGroup;

// The base of every widget: a rectangle resolved from absolute, parent,
// screen (and, for SWidget, bitmap) terms; draw-time opacity, zoom, unroll
// and rotation that multiply (or add up) along the parent chain; and a table
// of named pointer-sized properties. Widgets are never deleted by the
// toolkit; they are hidden by setting opacity to 0.
class SCore {
public:
    SCore() = default;
    SCore(const SCore&) = delete;
    SCore& operator=(const SCore&) = delete;
    virtual ~SCore();

    // Own value combined with the parent's answer (true / 1 / 0 without one).
    virtual bool effectiveSensible() const;
    virtual double effectiveOpacity() const;
    virtual double effectiveScale() const;
    virtual double effectiveUnrollLeft() const;
    virtual double effectiveUnrollRight() const;
    virtual double effectiveAngle() const;

    // The resolved rectangle in drawing-area pixels, origin top-left. Nothing
    // is cached: each call walks up to the root.
    virtual int pixelWidth() const;
    virtual int pixelHeight() const;
    virtual int pixelX() const;
    virtual int pixelY() const;

    // Pointer dispatch hooks; the pointer is the toolkit's last position.
    virtual void onRelease();
    virtual void onPress();
    virtual void onMove();
    virtual void draw();

    // pixelX <= px < pixelX + pixelWidth, and the same vertically.
    virtual bool contains(int px, int py) const;

    // Each setter fixes its term and zeroes the factors of that term.
    virtual void setX(int v);
    virtual void setY(int v);
    virtual void setWidth(int v);
    virtual void setHeight(int v);
    virtual void fillParent();
    virtual void fillScreen();

    virtual bool isA(const char* className) const;

    std::string name;
    double x = 0;
    double y = 0;
    double xParentWidthFactor = 0;
    double yParentHeightFactor = 0;
    double xScreenWidthFactor = 0;
    double yScreenHeightFactor = 0;
    double width = 0;
    double height = 0;
    double widthParentWidthFactor = 1;
    double heightParentHeightFactor = 1;
    double widthScreenWidthFactor = 0;
    double heightScreenHeightFactor = 0;
    bool isSensible = true;
    double opacity = 1;
    double scale = 1;
    double unrollLeft = 1;
    double unrollRight = 1;
    double angle = 0;
    SGroup* parent = nullptr;
    // Parallel lists; see getProperty and setProperty in SWidgets.h.
    std::vector<std::string> propertyKeys;
    std::vector<intptr_t> propertyValues;

protected:
    // The sums of the layout terms before rounding; subclasses add their own.
    double widthTerms() const;
    double heightTerms() const;
    double xTerms() const;
    double yTerms() const;
    // Adds 0.5 and truncates toward zero.
    static int roundPixel(double v);
};
