#pragma once
// A row of the contents tree's search: where a searched word was said in a
// lesson (or written on a text page). Its accessible name is its text; pressing
// it (pointer, Space, Return or a screen reader's press) emits Pressed. GUI
// thread only.
#include "engine/captions/CaptionSearch.h"

#include <QPushButton>

class QLabel;
class WContent;

class WSaidHit final : public QPushButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WSaidHit)
public:
    WSaidHit(const CaptionHit& hit, WContent* row, QWidget* parent = nullptr);

    WContent* Row() const { return row; }
    // The second to play from; -1 for a text page.
    int Second() const { return second; }
    QLabel* Label() const { return label; }

    QSize sizeHint() const override;

signals:
    void Pressed(WContent* row, int second);

private:
    WContent* row;
    int second;
    QLabel* label;
};
