#pragma once

#include <QComboBox>
#include <QVariant>

// Selects the entry whose data equals the value exactly, else the first.
inline void selectComboData(QComboBox *box, const QVariant &value)
{
    for (int i = 0; i < box->count(); ++i)
        if (box->itemData(i) == value) {
            box->setCurrentIndex(i);
            return;
        }
    box->setCurrentIndex(0);
}

// The canvas heights of the Video page and the recordings, largest first.
struct CanvasHeight
{
    const char *text;
    int height;
};
inline constexpr CanvasHeight kCanvasHeights[] = {
    {"5760 \u00d7 3240 (6K)", 3240}, {"5120 \u00d7 2880 (5K)", 2880},      {"3840 \u00d7 2160 (4K)", 2160},
    {"2560 \u00d7 1440 (2K)", 1440}, {"1920 \u00d7 1080 (Full HD)", 1080}, {"1280 \u00d7 720 (HD)", 720},
};
