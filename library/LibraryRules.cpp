/*
 * Stateless checks and text builders for the library pages: row search, description markup,
 * support addresses, and which folders and files count as a course's own to clear.
 */
#include "library/LibraryRules.h"

#include <QDir>
#include <QRegularExpression>

bool SearchMatches(const QString& term, const QString& name, const QString& description) {
    if (term.isEmpty()) return true;
    return name.contains(term, Qt::CaseSensitive) || description.contains(term, Qt::CaseSensitive);
}

QString DirectionMark(bool leftToRight) {
    return leftToRight ? QStringLiteral("\u200E") : QStringLiteral("\u200F");
}

QString CourseDescriptionHtml(const QString& mark, const QString& description) {
    return QStringLiteral("<div style='line-height: 1.1;'>") + mark + description + QStringLiteral("</div>");
}

QString SupportPageAddress(const QString& siteAddress, const QByteArray& lid, const QByteArray& cid) {
    return QStringLiteral("https://") + siteAddress + QLatin1Char('/') + QString::fromLatin1(lid.toHex()) +
           QLatin1Char('/') + QString::fromLatin1(cid.toHex());
}

// Works on the text of the paths alone, without looking at the disk. The first reason that applies
// is returned.
FolderRefusal RefuseCourseFolder(const QString& path, const QString& home) {
    if (path.trimmed().isEmpty()) return FolderRefusal::Empty;
    if (QDir::isRelativePath(path)) return FolderRefusal::Relative;
    // Cleaned before the comparisons, so that "/srv/.." is recognised as the root and a trailing
    // separator does not hide the home folder.
    const QString clean = QDir::cleanPath(path);
    if (QDir(clean).isRoot()) return FolderRefusal::Root;
    if (!home.isEmpty() && clean == QDir::cleanPath(home)) return FolderRefusal::Home;
    return FolderRefusal::None;
}

bool IsCourseMediaFile(const QString& fileName) {
    // 24 digits are the 12 bytes of an id in hexadecimal; capital digits do not match.
    static const QRegularExpression rx(QStringLiteral("^[0-9a-f]{24}L?\\.mova$"));
    return rx.match(fileName).hasMatch();
}
