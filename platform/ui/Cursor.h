/*
 * Describes a pointer shape as a value made through named factories, since the constructor is
 * private; image() is the one that fills in a picture and hot spot.
 */
#pragma once
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace vintrel::ui {

// A pointer shape: a system one or an image with a hot spot (in points from its top-left).
class Cursor {
public:
    enum class Kind { arrow, resizeUpDown, resizeLeftRight, pointingHand, iBeam, image };

    static Cursor arrow() { return Cursor(Kind::arrow); }
    static Cursor resizeUpDown() { return Cursor(Kind::resizeUpDown); }
    static Cursor resizeLeftRight() { return Cursor(Kind::resizeLeftRight); }
    static Cursor pointingHand() { return Cursor(Kind::pointingHand); }
    static Cursor iBeam() { return Cursor(Kind::iBeam); }
    static Cursor image(graphics::Image image, graphics::Point hotSpot) {
        Cursor c(Kind::image);
        c.image_ = std::move(image);
        c.hotSpot_ = hotSpot;
        return c;
    }

    Kind kind() const { return kind_; }
    const graphics::Image& image() const { return image_; }
    graphics::Point hotSpot() const { return hotSpot_; }

    // Compares kind, picture and hot spot together. Cursors of a system shape keep the last two as
    // default-constructed, so between them the kind makes the difference.
    friend bool operator==(const Cursor&, const Cursor&) = default;

private:
    explicit Cursor(Kind kind) : kind_(kind) {}
    Kind kind_;
    graphics::Image image_;
    graphics::Point hotSpot_;
};

}  // namespace vintrel::ui
