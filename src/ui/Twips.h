#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <cmath>

// The window layouts are drawn in twips (1440 to the inch). At 96 DPI fifteen twips make
// one logical pixel; Qt scales logical pixels to the screen.
namespace ui {

constexpr int kTwipsPerPixel = 15;

constexpr int twips(int value)
{
    // Round half away from zero so that mirrored layouts stay symmetric.
    return value >= 0 ? (value + kTwipsPerPixel / 2) / kTwipsPerPixel
                      : -((-value + kTwipsPerPixel / 2) / kTwipsPerPixel);
}

constexpr QPoint twips(int x, int y) { return {twips(x), twips(y)}; }
constexpr QSize twipsSize(int w, int h) { return {twips(w), twips(h)}; }
constexpr QRect twipsRect(int x, int y, int w, int h) { return {twips(x), twips(y), twips(w), twips(h)}; }

}  // namespace ui
