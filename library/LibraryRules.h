#pragma once
// Pure rules of the library pages, kept out of the widgets so that each can be
// checked on its own.
#include <QByteArray>
#include <QString>

// The search rule of every searchable row: an empty term matches; otherwise the
// row matches when its name or its description contains the term as a plain
// substring. All three texts are compared as given: callers pass them lower-cased
// (the description with its markup, not the displayed text).
bool SearchMatches(const QString& term, const QString& name, const QString& description);

// U+200E before a list label in left-to-right languages, U+200F otherwise.
QString DirectionMark(bool leftToRight);

// The rich text of a course row's description.
QString CourseDescriptionHtml(const QString& mark, const QString& description);

// The support page of a course: "https://" + site address + "/" + lid + "/" + cid,
// the ids in lower-case hexadecimal.
QString SupportPageAddress(const QString& siteAddress, const QByteArray& lid, const QByteArray& cid);

// Why a storage folder may not be cleared by "Delete Files".
enum class FolderRefusal {
    None,     // it may
    Empty,    // no path stored
    Relative, // not an absolute path: it would depend on the working folder
    Root,     // the file-system root
    Home,     // the user's home folder
};
// `path` and `home` are compared after removing "." and ".." steps and doubled or
// trailing separators; the caller checks the folders' resolved forms as well.
FolderRefusal RefuseCourseFolder(const QString& path, const QString& home);

// Whether a file name is one of a course's media files: 24 lower-case hexadecimal
// digits, an optional "L" for the low-complexity variant, then ".mova".
bool IsCourseMediaFile(const QString& fileName);
