#pragma once
// A label for a name in the control bar: one line in the reading direction of a
// right-to-left mark, cut with an ellipsis at the label's width (and never wider
// than `cap` pixels). A cut name is whole in the tool tip and the accessible name,
// so nothing the learner may need is lost to a narrow window.
#include <QLabel>

class LName final : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LName)
public:
    explicit LName(int cap, QWidget* parent = nullptr);

    // The whole name; the label shows as much of it as its width allows.
    void SetName(const QString& name);
    const QString& Name() const { return name; }
    // Whether the shown text is cut.
    bool Cut() const { return cut; }

    // The layout gives the label the width left beside its neighbours, not the
    // width of its text: a long name never pushes them aside or off the bar.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Fit();

    int cap;
    bool cut = false;
    QString name;
};
