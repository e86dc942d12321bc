#pragma once
// Where a widget's picture is drawn on: the first and last columns holding a pixel
// other than `background` ({width, -1} on a blank picture).
#include <QImage>

#include <algorithm>
#include <utility>

inline std::pair<int, int> InkColumns(const QImage& image, QRgb background) {
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}
