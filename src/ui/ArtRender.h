#pragma once

#include <QImage>
#include <QSize>

class QSvgRenderer;

namespace ui {

// The drawing in a transparent image of pixels, centred, scaled with its proportions kept.
// The build renders the program's usual sizes with this very function ahead of time.
QImage renderArt(QSvgRenderer& renderer, QSize pixels);

}  // namespace ui
