#pragma once
// The text page of the player area: a course's text item as a read-only rich-text
// article with a centred heading. Every picture stands centred in a paragraph of
// its own and is shrunk to the page width on each resize (never enlarged). The
// page scrolls kinetically with the left mouse button.
//
// What the article may reach is narrow: pictures come only from the course's data
// folder (plain file names, never a sub-folder, "..", another place or a remote
// address), and a click opens only http and https addresses in the browser.
// GUI thread only.
#include <QDir>
#include <QString>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextFormat>
#include <QVector>

class QUrl;

// A text item of the course: name is the heading (plain text), text the article's
// HTML, in which picture addresses already point into the course's data folder.
struct TextItem {
    QString name;
    QString text;
};

// The article's HTML with every line break (with or without its slash) and the
// white space after it removed where a picture or a preformatted block follows,
// so that neither starts with an empty line. Other line breaks stay.
QString RewriteBreaks(const QString& html);

// The page's HTML: the centred heading, the name escaped so that it shows as
// written, then the rewritten article.
QString TextPageHtml(const TextItem& item);

// The width a picture of naturalWidth pixels is shown at on a page pageWidth
// pixels wide: the page less its margins and scroll bar (42 px), never more than
// the picture itself and never below 0. An unknown natural width (0) gives 0.
int PictureWidth(int pageWidth, int naturalWidth);

// Whether a clicked address opens in the system browser: http and https
// addresses with a host, nothing else. (A "file" address of a file in the data
// folder itself, as ConfinedPicture allows, opens with the desktop's program.)
bool OpensInBrowser(const QUrl& url);

// The local file a picture address names, or "" when the address may not be
// loaded: it must be a plain file name, alone or under exactly the data folder
// `folder` (an absolute path), with no scheme but "file", no host, no query and no
// "..". An empty folder allows nothing.
QString PicturePath(const QString& folder, const QUrl& url);

// The file of a picture address that may be read (see PicturePath), or "" when it
// may not: a missing file is given (it shows as missing), an existing one only
// when it is a regular file whose real place is the data folder itself (a link
// may not lead elsewhere, and a device or pipe would block the reader).
QString ConfinedPicture(const QString& folder, const QUrl& url);

// Rich text for a label (which reads every picture it names straight from the
// file system) with its pictures confined the same way: each <img> points at its
// checked file in the data folder `folder` (absolute, cleaned), keeping its width
// and height, or is left out when it may not be read. Text that would still make
// the label read anything else (a style sheet link, a background picture) is shown
// as plain text instead. Text without pictures comes back unchanged.
QString ConfineRichText(const QString& html, const QString& folder);

class MText final : public QTextBrowser {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MText)
public:
    // Where a picture's natural width is kept in its image format once read;
    // 0 there means the picture could not be read.
    static constexpr int NaturalWidthProperty = QTextFormat::UserProperty + 0x5154;

    explicit MText(QWidget* parent = nullptr);

    // The course's data folder, the only place pictures are loaded from.
    void SetFolder(const QDir& folder);

    // The height of the title bar over the top of the page: the article (its
    // heading first) starts below it.
    void SetTopSpace(int top);

    // Shows the item: the heading, the article, and the pictures sized to the page.
    void Show(const TextItem& item);

    // What a picture that is missing or cannot be decoded shows: a light grey
    // box with a thin border, so the reader sees that something belongs there.
    static QImage MissingPicture();

protected:
    void resizeEvent(QResizeEvent* event) override;
    QVariant loadResource(int type, const QUrl& name) override;

private:
    void SizePictures(int pageWidth);
    void OpenLink(const QUrl& url);
    // The checked local file of a picture address, or "" (see PicturePath); a
    // link that leads out of the folder counts as outside.
    QString LocalPicture(const QUrl& url) const;

    QString folder; // absolute, cleaned; "" until SetFolder
    // The pictures of the current article in document order: each a cursor just
    // before the picture's character, so it follows the edits made around it.
    QVector<QTextCursor> images;
};
