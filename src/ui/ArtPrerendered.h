#pragma once

#include <QtGlobal>

// The drawings the build rendered ahead of time (tools/prerender writes the table).
namespace ui {

struct PrerenderedArt {
    const char* name;
    int width;
    int height;
    // qCompress'ed premultiplied ARGB32 rows, top to bottom.
    const uchar* data;
    int size;
};

extern const PrerenderedArt kPrerenderedArt[];
extern const int kPrerenderedArtCount;

}  // namespace ui
