// quorvel-library: adds course packages to the program's library, lists and removes
// courses, and makes the demo package. The library is the program's own database in
// its per-user data folder ($XDG_DATA_HOME/Quorvel); commands and outputs are
// described in README.md next to this file.
#include "app/Branding.h"
#include "app/Database.h"
#include "library/CoursePackage.h"
#include "library/CourseStore.h"
#include "engine/media/Ffmpeg.h"
#include "library/FolderImport.h"
#include "platform/Platform.h"
#include "tools/library/Demo.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QStringList>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Shown whole after any command-line mistake, so an option added to a Parse call in main needs its
// place here too.
const char* const kUsage = "usage:\n"
                           "  quorvel-library add PACKAGE [--storage DIR]\n"
                           "  quorvel-library check PACKAGE\n"
                           "  quorvel-library import FOLDER [--storage DIR] [--name NAME]\n"
                           "  quorvel-library list\n"
                           "  quorvel-library remove LID CID [--keep-files]\n"
                           "  quorvel-library demo OUT [--port N] [--pack PROGRAM]\n";

// Returns 2 where Fail returns 1, which lets a script tell a wrong command line from work that
// failed. A null `why` prints the usage alone, as when no command is given.
int Usage(const char* why = nullptr) {
    if (why) std::fprintf(stderr, "quorvel-library: %s\n", why);
    std::fputs(kUsage, stderr);
    return 2;
}

// Goes to stderr, so stdout carries results alone. The return value lets a command report and
// leave in one statement: `return Fail(...)`.
int Fail(const QString& why) {
    std::fprintf(stderr, "quorvel-library: %s\n", why.toLocal8Bit().constData());
    return 1;
}

// The flush makes each line appear at once even when stdout is a pipe or a file; the per-file
// lines of an import would otherwise sit in the buffer.
void Say(const QString& text) {
    std::fprintf(stdout, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stdout);
}

// Positional words and "--name value" options; `bare` lists options without a value.
struct Args {
    QStringList words;
    // Keyed by name without the dashes. An option given twice keeps its last value; one not given
    // reads as an empty string through value().
    QHash<QString, QString> options;
    QStringList flags;
};

// Sorts words by the lists the command passes in, so words and options may come in any order: `F
// --name X` and `--name X F` both give words [F] and options {name: X}. On false, `out` may be
// partly filled and must not be used.
bool Parse(const QStringList& in, const QStringList& valued, const QStringList& bare, Args& out) {
    for (int i = 0; i < in.size(); ++i) {
        const QString& w = in.at(i);
        if (!w.startsWith(QLatin1String("--"))) {
            out.words << w;
        } else if (bare.contains(w.mid(2))) {
            out.flags << w.mid(2);
        } else if (valued.contains(w.mid(2)) && i + 1 < in.size()) {
            // The value is taken whatever it looks like, even with leading dashes, and ++i keeps
            // the loop from reading it again as a word. A valued option in last place has no value
            // to take and falls through to false.
            out.options.insert(w.mid(2), in.at(++i));
        } else {
            return false;
        }
    }
    return true;
}

// Turns 24 hexadecimal digits into the 12 bytes of an id; upper and lower case give the same
// bytes. `id` is left untouched on false.
bool ParseId(const QString& hex, QByteArray& id) {
    if (hex.size() != 24) return false;
    for (const QChar c : hex)
        if (!isxdigit(c.toLatin1())) return false;
    // fromHex skips characters that are not hexadecimal instead of failing, so the length and
    // digit checks have to come first; without them a mistyped id could become a shorter one.
    id = QByteArray::fromHex(hex.toLatin1());
    return true;
}

// The program's database, where the program itself keeps it.
bool OpenLibrary() {
    // An empty folder is tested before OpenDatabase is called, and shows as "?" in the message.
    // The reason is printed here, so callers just return 1 and must not call Fail again.
    const QString folder = Platform::Get().AppDataFolder();
    if (folder.isEmpty() || !OpenDatabase(folder)) {
        Fail(QStringLiteral("the library in %1 cannot be opened")
                 .arg(folder.isEmpty() ? QStringLiteral("?") : folder));
        return false;
    }
    return true;
}

int Add(const Args& a) {
    if (a.words.size() != 1) return Usage("add takes one package folder");
    if (!OpenLibrary()) return 1;
    const AddResult r = CoursePackage::Add(a.words.at(0), a.options.value(QStringLiteral("storage")));
    if (!r.ok) return Fail(QStringLiteral("%1 was not added: %2").arg(a.words.at(0), r.error));
    Say(QStringLiteral("added \"%1\" (course %2 of group %3, %4) in %5: %6 media files, %7 pictures")
            .arg(r.name, QString::fromLatin1(r.cid.toHex()), QString::fromLatin1(r.lid.toHex()),
                 r.groupCreated ? QStringLiteral("new group") : QStringLiteral("group kept"), r.folder)
            .arg(r.mediaFiles)
            .arg(r.pictures));
    return 0;
}

// Reads the package without opening the library, so it works where there is no library and adds
// nothing to one. An empty string from Read means the package was accepted.
int Check(const Args& a) {
    if (a.words.size() != 1) return Usage("check takes one package folder");
    PackageContents contents;
    const QString error = CoursePackage::Read(a.words.at(0), contents);
    if (!error.isEmpty()) return Fail(QStringLiteral("%1 is refused: %2").arg(a.words.at(0), error));
    Say(QStringLiteral("\"%1\" (course %2 of group %3): %4 media files, %5 pictures")
            .arg(contents.name, QString::fromLatin1(contents.cid.toHex()),
                 QString::fromLatin1(contents.lid.toHex()))
            .arg(contents.media.size())
            .arg(contents.pictures.size()));
    return 0;
}

int Import(const Args& a) {
    if (a.words.size() != 1) return Usage("import takes one folder");
    const QString folder = a.words.at(0);
    FolderPlan plan;
    // Scanning comes before OpenLibrary, so a folder that is refused ends the command before the
    // database is touched.
    const QString refused = FolderImport::Scan(folder, a.options.value(QStringLiteral("name")), plan);
    if (!refused.isEmpty()) return Fail(QStringLiteral("%1 was not imported: %2").arg(folder, refused));
    if (!OpenLibrary()) return 1;
    av_log_set_level(AV_LOG_QUIET); // what fails is reported per file below
    const QString storage = FolderImport::StorageFor(plan, a.options.value(QStringLiteral("storage")));
    // One line a file, when its work starts; the share done is left to the program's
    // progress bar.
    int said = 0;
    // Build runs first and its error ends the command, so Commit is reached just with an outcome
    // that has none. Skipped files are no error: they are listed afterwards and the exit status
    // stays 0.
    ImportOutcome outcome = FolderImport::Build(
        plan, storage,
        [&](const ImportProgress& p) {
            // The callback may come several times for one file; indexes 1, 1, 2 print two lines.
            // `said` starts at 0, so an index of 0 would print nothing.
            if (p.index == said) return;
            said = p.index;
            Say(QStringLiteral("[%1/%2] %3").arg(p.index).arg(p.count).arg(p.file));
        },
        nullptr);
    if (!outcome.error.isEmpty()) return Fail(QStringLiteral("%1 was not imported: %2").arg(folder, outcome.error));
    const QString error = FolderImport::Commit(plan, outcome);
    if (!error.isEmpty()) return Fail(QStringLiteral("%1 was not imported: %2").arg(folder, error));
    for (const SkippedFile& s : outcome.skipped)
        Say(QStringLiteral("skipped %1: %2").arg(s.path, s.reason));
    // The first arg() fills %1 to %4, then each later one fills the lowest number left, so the
    // counts must stay in the order of the text.
    Say(QStringLiteral("imported \"%1\" (course %2 of group %3) in %4: %5 media files (%6 kept), %7 pages, "
                       "%8 downloads, %9 skipped")
            .arg(plan.name, QString::fromLatin1(plan.cid.toHex()), QString::fromLatin1(plan.lid.toHex()),
                 outcome.storage)
            .arg(outcome.media)
            .arg(outcome.reused)
            .arg(outcome.pages)
            .arg(outcome.downloads)
            .arg(outcome.skipped.size()));
    return 0;
}

int List(const Args& a) {
    if (!a.words.isEmpty()) return Usage("list takes no arguments");
    if (!OpenLibrary()) return 1;
    QSqlError error;
    const std::vector<CourseRow> rows = CourseStore::List(&error);
    // Tells a failed read from an empty library: both could give no rows, but an empty library
    // prints nothing and returns 0.
    if (error.isValid()) return Fail(QStringLiteral("the library cannot be read: ") + error.text());
    // One course a line: group id, course id, storage folder, name (tab-separated).
    for (const CourseRow& row : rows) {
        // Info that is not valid JSON, or has no name, gives an empty string, so the course is
        // still listed, with an empty last column.
        const QString name =
            QJsonDocument::fromJson(row.info.toUtf8()).object().value(QLatin1String("name")).toString();
        // simplified() turns tabs and line breaks inside the name into single spaces, which keeps
        // the name within its column and line.
        Say(QStringLiteral("%1\t%2\t%3\t%4")
                .arg(QString::fromLatin1(row.lid.toHex()), QString::fromLatin1(row.cid.toHex()), row.path,
                     name.simplified()));
    }
    return 0;
}

int Remove(const Args& a) {
    QByteArray lid, cid;
    // The word count is tested first, since at(0) and at(1) need both words to exist.
    if (a.words.size() != 2 || !ParseId(a.words.at(0), lid) || !ParseId(a.words.at(1), cid))
        return Usage("remove takes a group id and a course id (24 hexadecimal digits each)");
    if (!OpenLibrary()) return 1;
    const bool files = !a.flags.contains(QStringLiteral("keep-files"));
    const RemoveResult r = CoursePackage::Remove(lid, cid, files, QDir::homePath());
    if (!r.ok) return Fail(r.error);
    // Lower case matches what toHex prints in `list`, whatever case was typed.
    QString text =
        QStringLiteral("removed course %1 of group %2").arg(a.words.at(1).toLower(), a.words.at(0).toLower());
    if (r.groupRemoved) text += QStringLiteral(" and the group, which had no other course");
    // The order of the cases matters: files kept on request, or no known folder, come before the
    // reasons reported by Remove, and the last branch is left for files that were really removed.
    if (!files || r.folder.isEmpty())
        text +=
            QStringLiteral("; its files stay in %1").arg(r.folder.isEmpty() ? QStringLiteral("?") : r.folder);
    else if (r.filesShared)
        text += QStringLiteral("; %1 is used by another course, its files stay").arg(r.folder);
    else if (r.filesRefused)
        text += QStringLiteral("; %1 is no course folder, nothing in it was removed").arg(r.folder);
    else
        text += QStringLiteral("; its files removed from %1 (%2 media files and data folders)")
                    .arg(r.folder)
                    .arg(r.filesRemoved);
    Say(text);
    // Comes after the text because the course itself is already out of the library; leftover files
    // still make the exit status 1.
    if (r.filesFailed) return Fail(QStringLiteral("%1 files could not be removed").arg(r.filesFailed));
    return 0;
}

int MakeDemoPackage(const Args& a) {
    if (a.words.size() != 1) return Usage("demo takes one output folder");
    DemoOptions options;
    // Without --port the default from DemoOptions stands. toInt alone would accept 0 or 70000, so
    // the range is tested as well as `ok`.
    if (a.options.contains(QStringLiteral("port"))) {
        bool ok = false;
        options.port = a.options.value(QStringLiteral("port")).toInt(&ok);
        if (!ok || options.port < 1 || options.port > 65535) return Usage("--port takes a port number");
    }
    options.pack = a.options.value(QStringLiteral("pack"));
    QString message;
    const DemoOutcome outcome = MakeDemo(a.words.at(0), options, message);
    // Made and UpToDate both count as success, so repeating the command returns 0; the message
    // tells them apart.
    if (outcome == DemoOutcome::Failed) return Fail(message);
    Say(message);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Importing reads Markdown pages through Qt's text document, which measures with
    // fonts: that needs the GUI application, on no display at all.
    const bool importing = argc > 1 && std::strcmp(argv[1], "import") == 0;
    // Has to be set before the application is constructed, because Qt picks its platform plugin
    // there. A value already in the environment is respected.
    if (importing && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The kind of application depends on the command, so `importing` is read from argv directly:
    // arguments() needs the application to exist. The object lives until main returns, covering
    // the whole command.
    std::unique_ptr<QCoreApplication> application =
        importing ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    // The program's name chooses its data folder ($XDG_DATA_HOME/Quorvel).
    QCoreApplication::setApplicationName(QLatin1String(AppName));
    // Drops the program's own name, so args.first() is the command and args.mid(1) is what Parse
    // gets.
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) return Usage();
    const QString command = args.first();
    Args a;
    if (command == QLatin1String("add")) {
        // Each command names just its own options, so one that belongs to another, such as `add P
        // --name X`, is refused before any work starts.
        if (!Parse(args.mid(1), {QStringLiteral("storage")}, {}, a)) return Usage("unknown option");
        return Add(a);
    }
    if (command == QLatin1String("check")) {
        if (!Parse(args.mid(1), {}, {}, a)) return Usage("unknown option");
        return Check(a);
    }
    if (command == QLatin1String("import")) {
        if (!Parse(args.mid(1), {QStringLiteral("storage"), QStringLiteral("name")}, {}, a))
            return Usage("unknown option");
        return Import(a);
    }
    if (command == QLatin1String("list")) {
        if (!Parse(args.mid(1), {}, {}, a)) return Usage("unknown option");
        return List(a);
    }
    if (command == QLatin1String("remove")) {
        if (!Parse(args.mid(1), {}, {QStringLiteral("keep-files")}, a)) return Usage("unknown option");
        return Remove(a);
    }
    if (command == QLatin1String("demo")) {
        if (!Parse(args.mid(1), {QStringLiteral("port"), QStringLiteral("pack")}, {}, a))
            return Usage("unknown option");
        return MakeDemoPackage(a);
    }
    return Usage("unknown command");
}
