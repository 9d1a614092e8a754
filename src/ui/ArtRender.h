#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// Drawings are read through Qt's SVG image reader, a plugin loaded on the first one, so a start
// whose drawings the build has rendered maps no SVG code at all.
namespace ui {

// The drawing in the SVG file at path, in a transparent image of pixels: centred, scaled with
// its proportions kept. A file that cannot be read gives the transparent image. The build
// renders the program's usual sizes with this very function ahead of time.
QImage renderArt(const QString& path, QSize pixels);
// The drawing's own size, or an invalid size when it cannot be read.
QSize artDefaultSize(const QString& path);

}  // namespace ui
