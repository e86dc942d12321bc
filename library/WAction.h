#pragma once
// A menu entry made of a label, so the style sheet styles the entry itself.
#include <QWidgetAction>

class QLabel;

class WAction final : public QWidgetAction {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WAction)
public:
    WAction(const QString& text, QObject* parent);

    QLabel* Label() const { return label; }

protected:
    // The label is the only widget: no further widgets are made per menu.
    QWidget* createWidget(QWidget* parent) override;

private:
    QLabel* label;
};
