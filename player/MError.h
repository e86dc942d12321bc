#pragma once
// The error overlay and the program's catalogue of errors a learner can see: every
// failure ends here as a code, a detail number and an optional text, which Show
// turns into a message, a set of buttons and a link into the help site.
#include <QFrame>
#include <QPixmap>

class QLabel;
class QPushButton;

class MError final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MError)
public:
    explicit MError(QWidget* parent = nullptr);
    void Show(int code, int detail, const QString& text);

    // The main window connects to the clicked signals of these three.
    QPushButton* RetryButton() const { return retry; }
    QPushButton* RedownloadButton() const { return redownload; }
    QPushButton* ExamButton() const { return exam; }
    QString Anchor() const { return anchor; }

private:
    QWidget* foot;
    QLabel* message;
    QLabel* icon;
    QPushButton* retry;
    QPushButton* redownload;
    QPushButton* exam;
    QPushButton* help;
    QString anchor;
    QPixmap errorPixmap;
    QPixmap warningPixmap;
};
