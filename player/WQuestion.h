#pragma once
// One question of the exam view: its numbered text, its picture and its options
// in four cells shuffled once, laid out in the direction of its page (its
// parent's at construction), each a radio button (its id in the question's group
// is the option's index in "opts", 0 being the right one) beside its label. A
// screen reader finds the question by its text and each option by the option's
// text; the options are chosen with the keyboard (Tab, arrows, Space) as well as
// by a click on the button or its label. GUI thread only.
#include "player/ExamRules.h"

#include <QByteArray>
#include <QDir>
#include <QLabel>
#include <QVector>
#include <QWidget>
#include <array>
#include <functional>

class QButtonGroup;
class QGroupBox;
class QRadioButton;

// A picture that keeps its aspect ratio at the label's width: on every resize
// its height becomes width × picture height ÷ picture width. A picture that
// could not be read leaves an empty label whose height is never set.
class LImage final : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LImage)
public:
    LImage(const QPixmap& picture, QWidget* parent = nullptr);
    int PictureWidth() const { return pictureWidth; }
    int PictureHeight() const { return pictureHeight; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int pictureWidth;
    int pictureHeight;
};

class WQuestion final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WQuestion)
public:
    // number: shown before the text; folder: the course's data folder, where the
    // question's picture is (a plain file name only) and the only place the
    // pictures of its texts are read from; random: the shuffle's generator, a
    // uniformly random number from 0 to its argument. Options past the fourth are
    // not shown (ShownOptions): the right one, the first, always is.
    WQuestion(int number, const ExamQuestion& question, const QDir& folder,
              const std::function<int(int highest)>& random, QWidget* parent = nullptr);

    const QByteArray& Id() const { return id; }
    // The chosen option's index in "opts", -1 when none is chosen.
    int Chosen() const;
    // No option chosen any more.
    void Clear();

    QButtonGroup* Group() const { return group; }
    QGroupBox* OptionsBox() const { return box; }
    QLabel* TextLabel() const { return text; }
    LImage* Picture() const { return picture; }
    // The button and the label of option k (null beyond the options).
    QRadioButton* Option(int k) const;
    QLabel* OptionLabel(int k) const;
    // The cell (0..3: row cell ÷ 2, column cell mod 2) that holds option k.
    int Cell(int k) const { return cells[size_t(k)]; }
    int OptionCount() const { return options.size(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QByteArray id;
    QButtonGroup* group;
    QGroupBox* box;
    QLabel* text;
    LImage* picture = nullptr;
    std::array<int, kExamCells> cells;
    QVector<QRadioButton*> options;
    QVector<QLabel*> labels;
};

// The plain text of rich text, as a screen reader reads it.
QString ExamPlainText(const QString& html);
