#include "library/FolderImport.h"

#include "library/CoursePackage.h"
#include "library/CourseStore.h"
#include "library/FolderRules.h"
#include "library/MediaImport.h"
#include "progress/ProgressRules.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// A text of the folder import in the learner's language (the English text where no
// catalogue is loaded, as in the library tool). Safe on any thread.
QString Tr(const char* text) {
    return QCoreApplication::translate("FolderImport", text);
}


constexpr QDir::Filters kEverything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
const QString kPartial = QStringLiteral(".quorvel-import-partial");

QString Hex(const QByteArray& id) {
    return QString::fromLatin1(id.toHex());
}

bool Inside(const QString& path, const QString& root) {
    return path == root || path.startsWith(root + QLatin1Char('/'));
}

// The facts the skipping rule needs, from the file system.
FolderRules::EntryFacts Facts(const QFileInfo& info, const QString& root) {
    FolderRules::EntryFacts f;
    f.name = info.fileName();
    // A name whose bytes are not valid in the file-name encoding does not survive
    // the round trip.
    const QByteArray raw = QFile::encodeName(info.fileName());
    f.nameDecodes = QFile::decodeName(raw) == info.fileName() && !info.fileName().contains(QChar(0xFFFD));
    f.symLink = info.isSymLink();
    if (f.symLink) {
        const QString target = info.canonicalFilePath();
        f.targetExists = !target.isEmpty();
        f.targetInside = f.targetExists && Inside(target, root);
    }
    f.isFolder = info.isDir();
    f.isFile = info.isFile();
    f.readable = info.isReadable();
    f.size = info.size();
    return f;
}

struct FolderScan {
    QString root;
    FolderPlan& plan;

    // The files and folders of `dir`, natural order, with the skipped ones listed.
    void Entries(const QDir& dir, QFileInfoList& files, QFileInfoList& folders) {
        QFileInfoList all = dir.entryInfoList(kEverything, QDir::NoSort);
        std::sort(all.begin(), all.end(), [](const QFileInfo& a, const QFileInfo& b) {
            return FolderRules::NaturalLess(a.fileName(), b.fileName());
        });
        for (const QFileInfo& info : all) {
            bool silent = false;
            const QString reason = FolderRules::SkipReason(Facts(info, root), &silent);
            const QString relative = QDir(root).relativeFilePath(info.absoluteFilePath());
            if (!reason.isEmpty()) {
                if (!silent) plan.skipped.push_back({relative, reason});
                continue;
            }
            (info.isDir() ? folders : files) << info;
        }
    }

    // The items of one folder's files, in order; captions go to their lessons.
    void Files(const QFileInfoList& files, bool top) {
        std::vector<QFileInfo> captions;
        const size_t first = plan.entries.size();
        for (const QFileInfo& info : files) {
            const QString relative = QDir(root).relativeFilePath(info.absoluteFilePath());
            if (top && FolderRules::IsCoursePicture(info.fileName())) {
                if (plan.picture.isEmpty()) plan.picture = info.absoluteFilePath();
                continue;
            }
            const FolderRules::Kind kind = FolderRules::KindOf(info.fileName());
            if (kind == FolderRules::Kind::Picture) continue; // shown by the pages that name it
            if (kind == FolderRules::Kind::Caption) {
                captions.push_back(info);
                continue;
            }
            FolderEntry e;
            e.type = kind == FolderRules::Kind::Video || kind == FolderRules::Kind::Audio ? QStringLiteral("vid")
                     : kind == FolderRules::Kind::Text                                    ? QStringLiteral("txt")
                                                                                          : QStringLiteral("dls");
            e.name = kind == FolderRules::Kind::Download ? info.fileName() : FolderRules::ShownName(info.fileName(), true);
            e.relative = relative;
            e.source = info.absoluteFilePath();
            e.id = FolderRules::ItemId(relative);
            plan.entries.push_back(e);
        }
        for (const QFileInfo& c : captions) {
            bool used = false;
            for (size_t i = first; i < plan.entries.size() && !used; ++i) {
                FolderEntry& e = plan.entries[i];
                if (e.type != QLatin1String("vid") ||
                    !FolderRules::CaptionBelongs(c.fileName(), QFileInfo(e.source).fileName()))
                    continue;
                // A WebVTT file is preferred to a SubRip one of the same lesson.
                if (e.caption.isEmpty() || c.suffix().compare(QLatin1String("vtt"), Qt::CaseInsensitive) == 0)
                    e.caption = c.absoluteFilePath();
                used = true;
            }
            if (!used)
                plan.skipped.push_back({QDir(root).relativeFilePath(c.absoluteFilePath()),
                                        Tr(QT_TRANSLATE_NOOP("FolderImport", "captions of no lesson (name them like the lesson)"))});
        }
    }

    void Folder(const QDir& dir, bool top) {
        QFileInfoList files, folders;
        Entries(dir, files, folders);
        Files(files, top);
        for (const QFileInfo& sub : folders) {
            if (top) {
                FolderEntry seg;
                seg.type = QStringLiteral("seg");
                seg.name = FolderRules::ShownName(sub.fileName(), false);
                seg.relative = QDir(root).relativeFilePath(sub.absoluteFilePath());
                plan.entries.push_back(seg);
            }
            // Deeper folders belong to the segment of their top folder.
            Folder(QDir(sub.absoluteFilePath()), false);
        }
    }
};

// ---- what is written ----

QByteArray Compact(const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// The storage folder's record of an earlier import.
QJsonObject ReadRecord(const QString& storage) {
    QFile f(QDir(storage).filePath(QLatin1String(FolderImport::kRecordFile)));
    if (!f.open(QIODevice::ReadOnly) || f.size() > (16 << 20)) return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// Writes `record` as the storage folder's record: made in the work folder, then
// moved into place with one rename, so that the storage folder never holds half a
// record or a stray temporary file. True when it is in place.
bool SaveRecord(const QJsonObject& record, const QString& work, const QString& storage) {
    if (!QDir().mkpath(work)) return false;
    const QString made = QDir(work).filePath(QLatin1String(FolderImport::kRecordFile));
    QSaveFile f(made);
    const QByteArray bytes = QJsonDocument(record).toJson(QJsonDocument::Compact);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) return false;
    return std::rename(QFile::encodeName(made).constData(),
                       QFile::encodeName(QDir(storage).filePath(QLatin1String(FolderImport::kRecordFile)))
                           .constData()) == 0;
}

qint64 Mtime(const QFileInfo& info) {
    return info.lastModified().toMSecsSinceEpoch();
}

QString CopyInto(const QString& source, const QString& target) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) return Tr(QT_TRANSLATE_NOOP("FolderImport", "cannot be read")) + QStringLiteral(": ") + in.errorString();
    // Into the work folder, which goes as a whole on failure.
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly)) return Tr(QT_TRANSLATE_NOOP("FolderImport", "cannot be written")) + QStringLiteral(": ") + out.errorString();
    QByteArray buffer;
    while (!(buffer = in.read(1 << 20)).isEmpty())
        if (out.write(buffer) != buffer.size()) return Tr(QT_TRANSLATE_NOOP("FolderImport", "cannot be written")) + QStringLiteral(": ") + out.errorString();
    if (in.error() != QFile::NoError) return Tr(QT_TRANSLATE_NOOP("FolderImport", "cannot be read")) + QStringLiteral(": ") + in.errorString();
    if (!out.flush()) return Tr(QT_TRANSLATE_NOOP("FolderImport", "cannot be written")) + QStringLiteral(": ") + out.errorString();
    return QString();
}

// A file name for the data folder: the original name when it is plain and safe in
// an address, otherwise made from the item id; prefixed with part of the id so that
// files of the same name in different folders stay apart.
QString DataName(const QByteArray& id, const QString& original, int n = -1) {
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._ -]{0,150}$"));
    QString base = original;
    if (!safe.match(base).hasMatch()) {
        const QString ext = QFileInfo(original).suffix().left(10);
        base = QStringLiteral("file") + (ext.isEmpty() ? QString() : QLatin1Char('.') + ext.toLower());
    }
    return Hex(id).left(8) + (n >= 0 ? QStringLiteral("-%1").arg(n) : QString()) + QLatin1Char('-') + base;
}

// Rewrites the pictures a page names: each one inside the folder is copied into the
// data folder under a plain name and named "/img/NAME"; the others are dropped.
QString PagePictures(const QString& html, const QString& pageDir, const QString& root, const QByteArray& id,
                     const QString& dataDir, QStringList& written) {
    static const QRegularExpression img(QStringLiteral("(<img\\b[^>]*?\\bsrc\\s*=\\s*)([\"'])(.*?)\\2"),
                                        QRegularExpression::CaseInsensitiveOption |
                                            QRegularExpression::DotMatchesEverythingOption);
    QString out;
    int last = 0, n = 0;
    QRegularExpressionMatchIterator it = img.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += html.mid(last, m.capturedStart(3) - last);
        last = m.capturedEnd(3);
        const QString address = QUrl::fromPercentEncoding(m.captured(3).toUtf8());
        QString replaced;
        if (FolderRules::IsRelativeReference(address)) {
            const QFileInfo pic(QDir(pageDir).filePath(QUrl(address).path()));
            const QString resolved = pic.canonicalFilePath();
            if (!resolved.isEmpty() && Inside(resolved, root) && pic.isFile() &&
                pic.size() <= CoursePackage::kPictureLimit) {
                const QString name = DataName(id, pic.fileName(), n++);
                if (CopyInto(resolved, QDir(dataDir).filePath(name)).isEmpty()) {
                    replaced = QStringLiteral("/img/") + name;
                    written << QStringLiteral("data/") + name;
                }
            }
        }
        out += replaced.toHtmlEscaped();
    }
    out += html.mid(last);
    return out;
}

// The body of a text page from a .md, .txt or .html file.
QString PageHtml(const QString& source, QString& error) {
    QFile f(source);
    if (f.size() > (8 << 20)) {
        error = Tr(QT_TRANSLATE_NOOP("FolderImport", "a text page larger than 8 MB"));
        return QString();
    }
    if (!f.open(QIODevice::ReadOnly)) {
        error = Tr(QT_TRANSLATE_NOOP("FolderImport", "cannot be read"));
        return QString();
    }
    const QString text = QString::fromUtf8(f.readAll());
    const QString ext = QFileInfo(source).suffix().toLower();
    if (ext == QLatin1String("md") || ext == QLatin1String("markdown")) {
        QTextDocument doc;
        doc.setMarkdown(text);
        return doc.toHtml();
    }
    if (ext == QLatin1String("txt")) return FolderRules::PlainTextHtml(text);
    // HTML: what the page view shows of it is confined already (pictures from the
    // course's data folder only, links to web addresses only); scripts and styles
    // that name other files are taken out here.
    QString html = text;
    static const QRegularExpression scripts(QStringLiteral("<(script|style|iframe|object|embed)\\b.*?</\\1\\s*>"),
                                            QRegularExpression::CaseInsensitiveOption |
                                                QRegularExpression::DotMatchesEverythingOption);
    html.remove(scripts);
    return html;
}

int ReadingMinutes(const QString& html) {
    QString plain = html;
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    plain.remove(tags);
    const int words = plain.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).size();
    return std::max(1, (words + 199) / 200);
}

QString DownloadHtml(const QString& name, const QString& dataName, qint64 size) {
    const QString href = QStringLiteral("file:///img/") + QString::fromUtf8(QUrl::toPercentEncoding(dataName));
    return QStringLiteral("<p><a href=\"%1\">%2</a> (%3 KB)</p>")
        .arg(href, name.toHtmlEscaped())
        .arg((size + 1023) / 1024);
}

// Moves the files of the work folder into the storage folder, replacing.
QString MoveInto(const QString& work, const QString& storage) {
    QDirIterator it(work, kEverything, QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext()) {
        it.next();
        if (it.fileInfo().isFile()) files << QDir(work).relativeFilePath(it.filePath());
    }
    for (const QString& rel : files) {
        const QString target = QDir(storage).filePath(rel);
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (std::rename(QFile::encodeName(QDir(work).filePath(rel)).constData(),
                        QFile::encodeName(target).constData()) != 0)
            return Tr(QT_TRANSLATE_NOOP("FolderImport", "%1 cannot be moved into place: %2")).arg(target, QString::fromLocal8Bit(std::strerror(errno)));
    }
    return QString();
}

// The folders of `path` that do not exist yet, outermost first.
QStringList MissingFolders(const QString& path) {
    QStringList missing;
    for (QString p = QDir::cleanPath(path); !QFileInfo::exists(p) && !QFileInfo(p).isSymLink();) {
        missing.prepend(p);
        const QString up = QFileInfo(p).absolutePath();
        if (up == p) break;
        p = up;
    }
    return missing;
}


// What the course shows of an entry whose file is not written yet: its row, not
// openable ("importing"), without a size or a duration.
QJsonObject PendingEntry(const FolderEntry& e) {
    if (e.type == QLatin1String("seg"))
        return QJsonObject{{"type", "seg"}, {"name", e.name}, {"desc", QString()}, {"stat", 1}};
    QJsonObject entry{{"type", e.type}, {"_id", Hex(e.id)}, {"name", e.name},
                      {"desc", QString()}, {"stat", 1}, {"importing", true}};
    // A media row is listed only with its host mask, as the written one has; no
    // size yet: nothing to fetch or to delete.
    if (e.type == QLatin1String("vid")) {
        entry.insert("size", QJsonArray{0, 0});
        entry.insert("cdn", QJsonArray{1, 0});
    }
    return entry;
}

// The content as shown: segments whose every entry went (skipped files) are dropped.
QJsonArray Shown(const QJsonArray& content) {
    QJsonArray shown;
    for (int i = 0; i < content.size(); ++i) {
        const bool seg = content[i].toObject().value("type").toString() == QLatin1String("seg");
        const bool empty = i + 1 == content.size() ||
                           content[i + 1].toObject().value("type").toString() == QLatin1String("seg");
        if (!(seg && empty)) shown.append(content[i]);
    }
    return shown;
}

// Moves the files an entry wrote in the work folder to their final names in the
// storage folder, each with one rename (a reader sees the whole file or none).
// The names moved are added to `published`.
QString PublishFiles(const QString& work, const QString& storage, const QStringList& files, QStringList& published) {
    for (const QString& rel : files) {
        const QString from = QDir(work).filePath(rel);
        if (!QFileInfo::exists(from)) continue; // kept from an earlier import, in place already
        const QString target = QDir(storage).filePath(rel);
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(target).constData()) != 0)
            return Tr(QT_TRANSLATE_NOOP("FolderImport", "%1 cannot be moved into place: %2"))
                .arg(target, QString::fromLocal8Bit(std::strerror(errno)));
        published << rel;
    }
    return QString();
}
} // namespace

int FolderPlan::Files() const {
    return int(std::count_if(entries.begin(), entries.end(),
                             [](const FolderEntry& e) { return e.type != QLatin1String("seg"); }));
}

namespace FolderImport {

QString Scan(const QString& folder, const QString& name, FolderPlan& plan) {
    const QFileInfo info(folder);
    if (!info.exists()) return Tr(QT_TRANSLATE_NOOP("FolderImport", "%1 does not exist")).arg(folder);
    if (!info.isDir()) return Tr(QT_TRANSLATE_NOOP("FolderImport", "%1 is not a folder")).arg(folder);
    if (!info.isReadable() || !info.isExecutable())
        return Tr(QT_TRANSLATE_NOOP("FolderImport", "%1 cannot be read")).arg(folder);
    const QString root = info.canonicalFilePath();
    if (root == QLatin1String("/") || root == QDir(QDir::homePath()).canonicalPath())
        return Tr(QT_TRANSLATE_NOOP("FolderImport", "%1 is the root or the home folder: choose the folder of one course")).arg(folder);
    if (QFileInfo::exists(QDir(root).filePath(QLatin1String(CoursePackage::kDescriptionFile))))
        return Tr(QT_TRANSLATE_NOOP("FolderImport", "%1 is a course package: add it with \"add\"")).arg(folder);
    plan = FolderPlan();
    plan.folder = root;
    plan.name = name.trimmed().isEmpty() ? FolderRules::ShownName(QFileInfo(root).fileName(), false) : name.trimmed();
    plan.lid = FolderRules::LocalGroupId();
    plan.cid = FolderRules::CourseId(root);
    FolderScan scan{root, plan};
    scan.Folder(QDir(root), true);
    // Segments left without items are not shown.
    std::vector<FolderEntry> kept;
    for (size_t i = 0; i < plan.entries.size(); ++i) {
        const bool seg = plan.entries[i].type == QLatin1String("seg");
        const bool empty = i + 1 == plan.entries.size() || plan.entries[i + 1].type == QLatin1String("seg");
        if (!(seg && empty)) kept.push_back(plan.entries[i]);
    }
    plan.entries = std::move(kept);
    if (plan.Files() == 0) return Tr(QT_TRANSLATE_NOOP("FolderImport", "%1 holds no lesson, page or file to import")).arg(folder);
    return QString();
}

QString StorageFor(const FolderPlan& plan, const QString& storage) {
    bool found = false;
    QString path;
    if (CourseStore::FindCourse(plan.lid, plan.cid, found, &path) && found && !path.isEmpty()) return path;
    if (!storage.isEmpty()) return QDir::cleanPath(QFileInfo(storage).absoluteFilePath());
    QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
    return QDir::cleanPath(
        CoursePackage::DefaultFolder(QFileInfo(db.databaseName()).absolutePath(), plan.lid, plan.cid));
}

ImportOutcome Build(const FolderPlan& plan, const QString& storage,
                    const std::function<void(const ImportProgress&)>& progress, const std::atomic<bool>* cancel,
                    const LessonReady& ready) {
    ImportOutcome out;
    out.storage = QDir::cleanPath(storage);
    out.skipped = plan.skipped;
    const auto cancelled = [cancel] { return cancel && cancel->load(std::memory_order_acquire); };

    // The storage folder: the course's own, never inside the folder read.
    const QStringList made = MissingFolders(out.storage);
    const QString existing = QFileInfo(made.isEmpty() ? out.storage : QFileInfo(made.first()).absolutePath())
                                 .canonicalFilePath();
    if (existing.isEmpty() || Inside(existing, plan.folder)) {
        out.error = Tr(QT_TRANSLATE_NOOP("FolderImport", "%1 lies inside the folder being imported")).arg(out.storage);
        return out;
    }
    QJsonObject record = ReadRecord(out.storage);
    // An import stopped while it moved its files into place (the program killed) has
    // its record still in the work folder when that file had not been moved yet: the
    // files moved before it are this folder's, and the import is done again.
    bool recordInWork = false;
    if (record.isEmpty() && made.isEmpty()) {
        record = ReadRecord(QDir(out.storage).filePath(kPartial));
        recordInWork = !record.isEmpty();
    }
    if (made.isEmpty()) {
        const QFileInfo s(out.storage);
        if (!s.isDir() || s.isSymLink()) {
            out.error = Tr(QT_TRANSLATE_NOOP("FolderImport", "%1 exists and is not a folder")).arg(out.storage);
            return out;
        }
        const QStringList inside = QDir(out.storage).entryList(kEverything);
        const bool ours = record.value(QLatin1String("folder")).toString() == plan.folder;
        if (!ours && !(inside.isEmpty() || inside == QStringList{kPartial})) {
            out.error = Tr(QT_TRANSLATE_NOOP("FolderImport", "%1 is not empty and holds no import of this folder")).arg(out.storage);
            return out;
        }
    }
    if (!QDir().mkpath(out.storage)) {
        out.error = Tr(QT_TRANSLATE_NOOP("FolderImport", "%1 cannot be made")).arg(out.storage);
        return out;
    }
    out.created = !made.isEmpty();
    const QString work = QDir(out.storage).filePath(kPartial);
    QDir(work).removeRecursively();
    const QString workData = QDir(work).filePath(QStringLiteral("data"));
    QStringList published; // files moved to their final names before the end
    bool progressSaved = false; // the storage folder's record was written by this build
    const auto undo = [&] {
        // The record goes back to what it was: the files it names are still there.
        if (progressSaved && !out.created) {
            if (record.isEmpty())
                QFile::remove(QDir(out.storage).filePath(QLatin1String(kRecordFile)));
            else
                SaveRecord(record, work, out.storage);
        }
        QDir(work).removeRecursively();
        for (const QString& f : published)
            QFile::remove(QDir(out.storage).filePath(f));
        // The data folder made for them, when nothing else is in it.
        if (!published.isEmpty()) QDir(out.storage).rmdir(QStringLiteral("data"));
        if (out.created) {
            QDir(out.storage).removeRecursively();
            for (int i = made.size() - 1; i >= 0; --i)
                QDir().rmdir(made[i]);
        }
    };
    if (!QDir().mkpath(workData)) {
        out.error = Tr(QT_TRANSLATE_NOOP("FolderImport", "%1 cannot be made")).arg(workData);
        undo();
        return out;
    }

    // The record found only in the work folder describes files that are in the storage
    // folder already: it goes there before that folder is worked on, so that a build
    // stopped or cancelled now leaves the folder as this folder's import.
    if (recordInWork && !SaveRecord(record, work, out.storage)) {
        out.error = Tr(QT_TRANSLATE_NOOP("FolderImport", "the import record cannot be written in %1"))
                        .arg(out.storage);
        undo();
        return out;
    }

    const QJsonObject oldItems = record.value(QLatin1String("items")).toObject();
    QJsonObject newItems;
    // A build that moves each entry into place as it is done (`ready`) keeps the
    // storage folder's record up to date with them: killed on the way, it leaves the
    // folder as this folder's import, and the next import keeps what was done.
    const auto saveProgress = [&] {
        QJsonObject items = oldItems;
        for (auto it = newItems.constBegin(); it != newItems.constEnd(); ++it)
            items.insert(it.key(), it.value());
        if (!SaveRecord(QJsonObject{{"folder", plan.folder}, {"items", items}}, work, out.storage)) {
            out.error = Tr(QT_TRANSLATE_NOOP("FolderImport", "the import record cannot be written in %1"))
                            .arg(out.storage);
            return false;
        }
        progressSaved = true;
        return true;
    };
    if (ready && !saveProgress()) {
        undo();
        return out;
    }
    QJsonArray content;
    QJsonObject description{{"name", plan.name}, {"desc", QString()}};
    if (!plan.picture.isEmpty()) {
        const QString name = QStringLiteral("course.") + QFileInfo(plan.picture).suffix().toLower();
        if (CopyInto(plan.picture, QDir(workData).filePath(name)).isEmpty()) description.insert("img", name);
        if (ready && description.contains(QLatin1String("img")))
            PublishFiles(work, out.storage, {QStringLiteral("data/") + name}, published);
    }

    const int count = plan.Files();
    int index = 0;
    for (size_t at = 0; at < plan.entries.size(); ++at) {
        const FolderEntry& e = plan.entries[at];
        if (cancelled()) {
            out.cancelled = true;
            undo();
            return out;
        }
        if (e.type == QLatin1String("seg")) {
            content.append(QJsonObject{{"type", "seg"}, {"name", e.name}, {"desc", QString()}, {"stat", 1}});
            continue;
        }
        ++index;
        ImportProgress step;
        step.index = index;
        step.count = count;
        step.file = e.relative;
        if (progress) progress(step);
        const QString hex = Hex(e.id);
        const QFileInfo source(e.source);
        QStringList written;
        QJsonObject entry;

        if (e.type == QLatin1String("vid")) {
            const QJsonObject old = oldItems.value(hex).toObject();
            const QJsonArray oldFiles = old.value(QLatin1String("files")).toArray();
            bool reuse = !old.isEmpty() && old.value(QLatin1String("size")).toDouble() == double(source.size()) &&
                         old.value(QLatin1String("mtime")).toDouble() == double(Mtime(source));
            for (const QJsonValue& f : oldFiles)
                if (reuse && !f.toString().endsWith(QLatin1String(".vtt")))
                    reuse = QFileInfo::exists(QDir(out.storage).filePath(f.toString()));
            if (reuse) {
                entry = old.value(QLatin1String("entry")).toObject();
                entry.insert("name", e.name);
                for (const QJsonValue& f : oldFiles)
                    if (!f.toString().endsWith(QLatin1String(".vtt"))) written << f.toString();
                ++out.reused;
            } else {
                const QString mediaName = hex + QStringLiteral(".mova");
                const MediaImportResult m = MediaImport::Convert(
                    e.source, QDir(work).filePath(mediaName), e.id,
                    [&](double share, bool encoding) {
                        step.step = encoding ? ImportProgress::Encoding : ImportProgress::Copying;
                        step.share = share;
                        if (progress) progress(step);
                    },
                    cancel);
                if (m.cancelled) {
                    out.cancelled = true;
                    undo();
                    return out;
                }
                if (!m.error.isEmpty()) {
                    out.skipped.push_back({e.relative, m.error});
                    continue;
                }
                written << mediaName;
                QJsonArray marks;
                for (const MediaMark& mark : m.marks)
                    marks.append(QJsonObject{{"name", mark.name}, {"time", mark.seconds}});
                entry = QJsonObject{{"type", m.video ? "vid" : "aud"},
                                    {"_id", hex},
                                    {"name", e.name},
                                    {"desc", QString()},
                                    {"stat", 1},
                                    {"time", double(m.durationMs)},
                                    {"size", QJsonArray{double(m.mediaSize), 0}},
                                    {"cdn", QJsonArray{1, 0}},
                                    {"items", marks}};
                if (m.video) {
                    const QString picture = hex + QStringLiteral(".jpg");
                    if (MediaImport::SaveFrame(e.source, QDir(workData).filePath(picture))) {
                        entry.insert("img", picture);
                        written << QStringLiteral("data/") + picture;
                    }
                }
            }
            if (!e.caption.isEmpty()) {
                QFile c(e.caption);
                if (c.size() <= (8 << 20) && c.open(QIODevice::ReadOnly)) {
                    QSaveFile vtt(QDir(work).filePath(hex + QStringLiteral(".vtt")));
                    const QByteArray text = FolderRules::SrtToVtt(c.readAll());
                    if (vtt.open(QIODevice::WriteOnly) && vtt.write(text) == text.size() && vtt.commit())
                        written << hex + QStringLiteral(".vtt");
                }
            }
            ++out.media;
            newItems.insert(hex, QJsonObject{{"source", e.relative},
                                             {"size", double(source.size())},
                                             {"mtime", double(Mtime(source))},
                                             {"entry", entry},
                                             {"files", QJsonArray::fromStringList(written)}});
        } else if (e.type == QLatin1String("txt")) {
            QString why;
            QString html = PageHtml(e.source, why);
            if (!why.isEmpty()) {
                out.skipped.push_back({e.relative, why});
                continue;
            }
            html = PagePictures(html, source.absolutePath(), plan.folder, e.id, workData, written);
            entry = QJsonObject{{"type", "txt"}, {"_id", hex},   {"name", e.name},
                                {"desc", QString()}, {"stat", 1}, {"time", ReadingMinutes(html)},
                                {"text", html}};
            ++out.pages;
            newItems.insert(hex, QJsonObject{{"source", e.relative}, {"files", QJsonArray::fromStringList(written)}});
        } else {
            const QString name = DataName(e.id, source.fileName());
            const QString why = CopyInto(e.source, QDir(workData).filePath(name));
            if (!why.isEmpty()) {
                out.skipped.push_back({e.relative, why});
                continue;
            }
            written << QStringLiteral("data/") + name;
            entry = QJsonObject{{"type", "dls"},
                                {"_id", hex},
                                {"name", e.name},
                                {"desc", QString()},
                                {"stat", 1},
                                {"text", DownloadHtml(source.fileName(), name, source.size())}};
            ++out.downloads;
            newItems.insert(hex, QJsonObject{{"source", e.relative}, {"files", QJsonArray::fromStringList(written)}});
        }
        content.append(entry);
        if (ready) {
            // The entry is usable now: its files under their final names, then the
            // course as it stands, with the entries still to come not openable yet.
            if (const QString why = PublishFiles(work, out.storage, written, published); !why.isEmpty()) {
                out.error = why;
                undo();
                return out;
            }
            if (!saveProgress()) {
                undo();
                return out;
            }
            QJsonArray now = content;
            for (size_t later = at + 1; later < plan.entries.size(); ++later)
                now.append(PendingEntry(plan.entries[later]));
            ready(QString::fromUtf8(Compact(description)), QJsonDocument(Shown(now)).toJson(QJsonDocument::Compact),
                  entry);
        }
    }
    if (cancelled()) {
        out.cancelled = true;
        undo();
        return out;
    }
    // Segments whose every file was skipped are dropped.
    const QJsonArray shown = Shown(content);

    // The record for the next import, then everything into place.
    const QJsonObject newRecord{{"folder", plan.folder}, {"items", newItems}};
    {
        QSaveFile f(QDir(work).filePath(QLatin1String(kRecordFile)));
        const QByteArray bytes = QJsonDocument(newRecord).toJson(QJsonDocument::Compact);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
            out.error = Tr(QT_TRANSLATE_NOOP("FolderImport", "the import record cannot be written in %1")).arg(out.storage);
            undo();
            return out;
        }
    }
    // Files of the earlier import that nothing uses now.
    QSet<QString> keep;
    for (const QJsonValue& item : newItems)
        for (const QJsonValue& f : item.toObject().value(QLatin1String("files")).toArray())
            keep.insert(f.toString());
    QStringList stale;
    for (const QJsonValue& item : oldItems)
        for (const QJsonValue& f : item.toObject().value(QLatin1String("files")).toArray())
            if (!keep.contains(f.toString()) && !QFileInfo::exists(QDir(work).filePath(f.toString())))
                stale << f.toString();
    if (const QString why = MoveInto(work, out.storage); !why.isEmpty()) {
        out.error = why;
        undo();
        return out;
    }
    QDir(work).removeRecursively();
    for (const QString& f : stale)
        if (QFile::remove(QDir(out.storage).filePath(f))) ++out.removed;
    out.description = QString::fromUtf8(Compact(description));
    out.content = QJsonDocument(shown).toJson(QJsonDocument::Compact);
    return out;
}

void TakeBackUnlisted(const FolderPlan& plan, const ImportOutcome& outcome) {
    bool found = true;
    if (!CourseStore::FindCourse(plan.lid, plan.cid, found) || found) return;
    if (outcome.created && !outcome.storage.isEmpty()) QDir(outcome.storage).removeRecursively();
}

namespace {

// The group and course rows of an imported course, in one transaction: added when
// missing, the content and description replaced otherwise. Empty on success.
QString WriteRows(const FolderPlan& plan, const QString& storage, const QString& description,
                  const QByteArray& content, bool& courseFound) {
    QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
    courseFound = false;
    if (!db.isOpen()) return Tr(QT_TRANSLATE_NOOP("FolderImport", "the library is not open"));
    bool groupFound = false;
    QSqlError sql;
    bool ok = CourseStore::FindCourse(plan.lid, plan.cid, courseFound, nullptr, &sql) &&
              CourseStore::FindGroup(plan.lid, groupFound, &sql);
    if (ok) ok = db.transaction();
    if (ok && !groupFound)
        ok = CourseStore::AddGroup(plan.lid, QByteArrayLiteral("{\"confs\":0,\"exams\":[]}"), QStringLiteral("{}"),
                                   &sql);
    if (ok && courseFound)
        ok = CourseStore::SetContent(plan.lid, plan.cid, content, description, &sql);
    else if (ok)
        ok = CourseStore::AddCourse(plan.lid, plan.cid, content, description, storage,
                                    QDateTime::currentMSecsSinceEpoch(), &sql);
    if (ok) ok = db.commit();
    if (ok) return QString();
    const QString why = sql.isValid() ? sql.text() : db.lastError().text();
    db.rollback();
    return Tr(QT_TRANSLATE_NOOP("FolderImport", "the library cannot be written: %1")).arg(why);
}

} // namespace

QString Commit(const FolderPlan& plan, ImportOutcome& outcome) {
    bool courseFound = false;
    const QString why = WriteRows(plan, outcome.storage, outcome.description, outcome.content, courseFound);
    if (!why.isEmpty() && !courseFound) TakeBackUnlisted(plan, outcome);
    return why;
}

QString Publish(const FolderPlan& plan, const QString& storage, const QString& description,
                const QByteArray& content) {
    bool courseFound = false;
    return WriteRows(plan, storage, description, content, courseFound);
}

void Withdraw(const FolderPlan& plan) {
    CourseStore::Delete(plan.lid, plan.cid);
}

QString SourceFolder(const QString& storage) {
    if (storage.isEmpty()) return QString();
    return ReadRecord(storage).value(QLatin1String("folder")).toString();
}

QString DroppedLectureFolder(const QList<QUrl>& urls) {
    if (urls.size() != 1 || !urls.first().isLocalFile()) return QString();
    const QFileInfo dropped(urls.first().toLocalFile());
    if (!dropped.isDir() || QFileInfo::exists(QDir(dropped.absoluteFilePath())
                                                  .filePath(QLatin1String(CoursePackage::kDescriptionFile))))
        return QString();
    return dropped.absoluteFilePath();
}

QString ProgressText(const ImportProgress& p) {
    // The file name keeps its own direction inside a line of either direction.
    const QString file = QChar(0x2068) + QFileInfo(p.file).fileName() + QChar(0x2069);
    switch (p.step) {
    case ImportProgress::Encoding:
        return Tr(QT_TRANSLATE_NOOP("FolderImport", "Encoding %1 of %2: %3, %4"))
            .arg(p.index)
            .arg(p.count)
            .arg(file, Progress::PercentText(int(p.share * 100)));
    case ImportProgress::Copying:
        return Tr(QT_TRANSLATE_NOOP("FolderImport", "Copying %1 of %2: %3, %4"))
            .arg(p.index)
            .arg(p.count)
            .arg(file, Progress::PercentText(int(p.share * 100)));
    case ImportProgress::Reading:
        break;
    }
    return Tr(QT_TRANSLATE_NOOP("FolderImport", "Reading %1 of %2: %3")).arg(p.index).arg(p.count).arg(file);
}

} // namespace FolderImport
