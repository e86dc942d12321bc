#pragma once
// The error overlay and the program's catalogue of errors a learner can see: every
// failure ends here as a code, a detail number and an optional text, which Show
// turns into a message, a set of buttons and a link into the help site.
#include <QFrame>
#include <QPixmap>
#include <QStringList>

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

    // What the page shows, for its owner's checks and a screen reader's view.
    QPushButton* HelpButton() const { return help; }
    QWidget* Foot() const { return foot; }
    QString Message() const;
    bool ShowsWarning() const;

private:
    // Shows message with the buttons of the set (ErrorButton flags); no help link.
    void ShowMessage(const QString& text, int buttons);
    // The same with the foot and a help button labelled label leading to anchor.
    void ShowHelp(const QString& text, const QString& helpAnchor, int buttons, const QString& label);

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

// The buttons of the error page, as flags of a set.
enum ErrorButton {
    ErrorFoot = 1,       // the button bar (the help button needs it)
    ErrorRetry = 4,      // open the current item again
    ErrorRedownload = 8, // delete the downloaded file, then open the item again
    ErrorExam = 16,      // open the exam the refused item requires
};

// What the error page shows for one error.
struct ErrorRow {
    bool hidden = false;   // code 0: nothing to show, the page hides
    bool warning = false;  // the warning icon in place of the error icon
    QString key;           // message key in the context "MError"; empty when the text is shown
    QStringList arguments; // what fills %1 and %2 of the key, in order
    QString message;       // the translated message with its arguments filled
    int buttons = 0;       // ErrorButton flags
    QString helpKey;       // label key of the help button in "MError"; empty without help
    QString anchor;        // where the help button leads inside the help pages
};

// The catalogue: the row for an error code with its detail number and text.
ErrorRow ErrorCatalogue(int code, int detail, const QString& text);

// The help page address for an anchor, for a site address without scheme.
QString ErrorHelpAddress(const QString& siteAddress, const QString& anchor);
