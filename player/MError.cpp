/*
 * Turns an error code, a detail number and a text into a visible page. Show asks ErrorCatalogue
 * for a row, sets the icon, then hides the page or fills it through ShowMessage or ShowHelp. The
 * catalogue touches no widget, so wording, buttons and help anchors are decided apart from the
 * display. The anchor kept by the last call decides where the help button leads.
 */
#include "player/MError.h"

#include "app/Branding.h"
#include "platform/Platform.h"
#include "player/Overlay.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The keys are looked up at run time, outside the class, so the context is named here. A key
// without a translation comes back unchanged and becomes the visible text.
QString Translate(const QString& key) {
    return QCoreApplication::translate("MError", key.toUtf8().constData());
}

ErrorRow Row(const char* key, QStringList arguments, int buttons, const char* helpKey = "",
             const QString& anchor = QString()) {
    ErrorRow row;
    row.key = QString::fromLatin1(key);
    row.arguments = std::move(arguments);
    row.buttons = buttons;
    row.helpKey = QString::fromLatin1(helpKey);
    row.anchor = anchor;
    return row;
}

// The errors whose cure is a newer program lead to the download page above the help.
ErrorRow UpdateRow(const char* key) {
    // The anchor is "../#p1": appended to the help folder by ErrorHelpAddress, it climbs one
    // level, to the player page.
    return Row(key, {}, ErrorFoot, "App DL", QStringLiteral("../#p%1").arg(1));
}

QPixmap Render(const QString& path) {
    QImage image(80, 80, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it is cleared before the drawing is laid over
    // it.
    image.fill(Qt::transparent);
    QSvgRenderer renderer(path);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    return QPixmap::fromImage(image);
}

} // namespace

ErrorRow ErrorCatalogue(int code, int detail, const QString& text) {
    const QString d = QString::number(detail);
    const int help = ErrorFoot;
    ErrorRow row;
    switch (code) {
    case 0:
        row.hidden = true;
        return row;
    case 1:
        row = UpdateRow("App UpNew.");
        // Set after the assignment above, which replaces the whole row.
        row.warning = true;
        break;
    // The detail also picks the help section: 7 leads to "errors#net7".
    case 3:
        // The download hosts stayed silent too long (or the service failed): Retry
        // opens the item again.
        row = Row("App Net %1.", {d}, ErrorRetry | help, "Net Help", QStringLiteral("errors#net%1").arg(detail));
        break;
    case 4:
        // The sound server may come back (or another device be chosen): Retry opens
        // the item again.
        row = Row("App Aduio %1.", {d}, ErrorRetry | help, "Err Help", QStringLiteral("settings#aud-err"));
        break;
    case 5:
        // ErrorExam alone is not zero, so ShowMessage still shows the bar that holds the button.
        row = Row("App Exam.", {}, ErrorExam);
        break;
    case 11:
        row = Row("File Open %1.", {d}, ErrorRetry | help, "Err Help", QStringLiteral("errors#fopen"));
        break;
    case 12:
        row = Row("File Read %1.", {d}, ErrorRetry | help, "Err Help", QStringLiteral("errors#fread"));
        break;
    case 13:
        row = Row("File Write %1.", {d}, ErrorRetry | help, "Err Help", QStringLiteral("errors#fwrite"));
        break;
    case 14:
        // The text comes first, the detail second: "D:" and 500 fill the pattern as "D: < 500".
        row = Row("File Space %1 < %2.", {text, d}, ErrorRetry | help, "Err Help",
                  QStringLiteral("errors#fspace"));
        break;
    case 15:
        row = Row("File Parse.", {}, ErrorRetry | ErrorRedownload | help, "Err Help",
                  QStringLiteral("errors#fparse"));
        break;
    case 550:
        row = UpdateRow("App UpReq.");
        break;
    case 580:
        row = Row("DL Unknown.", {}, 0);
        break;
    case 581:
        row = UpdateRow("DL UpReq.");
        break;
    case 582:
        row = Row("DL Incomplete.", {}, 0);
        break;
    default:
        // From 600 up the text is ignored; below that, an unlisted code shows its text if it has
        // one, else its number.
        if (code >= 600) {
            // The detail is the library's negative error code: 612 with -22 reads
            // 612-22. Negated in 64 bits, so that the lowest int cannot overflow.
            row = Row("App Play %1.", {QStringLiteral("%1-%2").arg(code).arg(-qint64(detail))},
                      ErrorRetry | ErrorRedownload);
        } else if (!text.isEmpty()) {
            // Returned before the filling below, so a "%1" inside the text stays as it is. Key and
            // buttons stay empty.
            row.message = text;
            return row;
        } else {
            row = Row("Unknown Error %1-%2.", {QString::number(code), d}, 0);
        }
    }
    // Both arguments are filled at once, so a "%2" inside the first (a drive name)
    // is never taken for the second.
    const QString pattern = Translate(row.key);
    if (row.arguments.size() == 1)
        row.message = pattern.arg(row.arguments[0]);
    else if (row.arguments.size() == 2)
        row.message = pattern.arg(row.arguments[0], row.arguments[1]);
    else
        row.message = pattern;
    return row;
}

QString ErrorHelpAddress(const QString& siteAddress, const QString& anchor) {
    return QStringLiteral("https://") + siteAddress + QStringLiteral("/player/help/") + anchor;
}

// The widgets start without a parent; adding them to the layouts gives them one, which then
// deletes them.
MError::MError(QWidget* parent)
    : QFrame(parent), foot(new QWidget), message(new QLabel), icon(new QLabel),
      retry(new QPushButton(tr("Retry"))), redownload(new QPushButton(tr("Redownload"))),
      exam(new QPushButton(tr("Go to Exam"))), help(new QPushButton),
      errorPixmap(Render(QStringLiteral(":/img/error.svg"))),
      warningPixmap(Render(QStringLiteral(":/img/errory.svg"))) {
    message->setWordWrap(true);
    message->setStyleSheet(QStringLiteral("font-size: 14px"));
    message->setAlignment(Qt::AlignCenter);
    message->setTextFormat(Qt::PlainText); // engine texts are never markup

    QVBoxLayout* column = OverlayColumn(this);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addWidget(message);
    column->addWidget(foot);
    column->addStretch();

    foot->setObjectName(QStringLiteral("Foot"));
    auto* footLayout = new QHBoxLayout(foot);
    footLayout->setContentsMargins(5, 0, 5, 0);
    auto* buttons = new QWidget;
    buttons->setObjectName(QStringLiteral("Btns"));
    buttons->setCursor(Qt::PointingHandCursor);
    footLayout->addWidget(buttons);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    row->addWidget(redownload);
    row->addWidget(retry);
    row->addWidget(exam);
    row->addWidget(help);

    // The anchor is read at the click, so this one connection serves whichever error is on show.
    connect(help, &QPushButton::clicked, this,
            [this] { Platform::Get().ShellOpen(QUrl(ErrorHelpAddress(SiteAddress, anchor))); });
    hide();
}

void MError::Show(int code, int detail, const QString& text) {
    const ErrorRow row = ErrorCatalogue(code, detail, text);
    // Set before the hidden check, so code 0 also puts the error icon back and ShowsWarning turns
    // false.
    icon->setPixmap(row.warning ? warningPixmap : errorPixmap);
    if (row.hidden) {
        hide();
        return;
    }
    if (row.helpKey.isEmpty())
        ShowMessage(row.message, row.buttons);
    else
        ShowHelp(row.message, row.anchor, row.buttons, Translate(row.helpKey));
}

// Resets help button and anchor, so nothing of an earlier error's help remains.
void MError::ShowMessage(const QString& text, int buttons) {
    foot->setVisible(buttons != 0);
    message->setText(text);
    help->hide();
    anchor.clear();
    retry->setVisible(buttons & ErrorRetry);
    redownload->setVisible(buttons & ErrorRedownload);
    exam->setVisible(buttons & ErrorExam);
    show();
}

void MError::ShowHelp(const QString& text, const QString& helpAnchor, int buttons, const QString& label) {
    // Must run first: ShowMessage hides the help button and clears the anchor, which are set again
    // below. The added flag keeps the set from being 0, which would hide the bar.
    ShowMessage(text, buttons | ErrorFoot);
    help->setText(label);
    help->show();
    anchor = helpAnchor;
}

QString MError::Message() const {
    return message->text();
}

bool MError::ShowsWarning() const {
    // Copies of a pixmap share its cache key, so this tells which of the two icons was set without
    // comparing pixels.
    return icon->pixmap(Qt::ReturnByValue).cacheKey() == warningPixmap.cacheKey();
}
