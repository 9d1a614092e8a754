#pragma once

#include <QList>
#include <QPixmap>
#include <QSize>
#include <QString>

// The program's artwork, ":/art/<name>.svg". The sizes the windows show it at are rendered by
// the build (resources/art/prerendered.txt), so a start parses no drawing for them.
namespace ui {

// Where the drawing is: ":/art/<name>.svg".
QString artPath(const QString& artName);
// The drawing at pixels (device pixels, device pixel ratio 1): the build's copy when it made
// one, else rendered now. A drawing that does not exist gives a transparent pixmap.
QPixmap artPixmap(const QString& artName, QSize pixels);
// Whether the build rendered this drawing at this size.
bool hasPrerenderedArt(const QString& artName, QSize pixels);

// Every drawing artPixmap was asked for in this run, in order, and whether the build had it:
// what tells which sizes the build should render.
struct ArtRequest {
    QString artName;
    QSize pixels;
    bool prerendered = false;
};
QList<ArtRequest> artRequests();

}  // namespace ui
