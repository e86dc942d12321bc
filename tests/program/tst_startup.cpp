// The start-up sequence run in-process, as the program runs it, with the
// dialogs driven by a timer: the failure path, the first-start language choice,
// the main window, the database error dialog and the database reset.
#include "app/Branding.h"
#include "app/Config.h"
#include "app/Database.h"
#include "app/Reset.h"
#include "app/WDialog.h"
#include "engine/playback/MediaItem.h"
#include "engine/surfaces/MVideo.h"
#include "player/WMain.h"
#include "program/Startup.h"
#include "tests/RgbFrame.h"
#include "window/Win.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <QWindow>
#include <functional>

namespace {

template <typename T> T* Visible() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) return t;
    return nullptr;
}

QString Message(WDialog* dialog) {
    for (QLabel* l : dialog->findChildren<QLabel*>())
        if (l->objectName() != QLatin1String("head")) return l->text();
    return {};
}

QPushButton* Button(WDialog* dialog, const QString& text) {
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

// Polls the event loop every few milliseconds and hands each turn to `step`
// until it returns true; gives up (and quits the loop) after the deadline.
class Driver : public QObject {
public:
    explicit Driver(std::function<bool()> step) : step(std::move(step)) {
        connect(&timer, &QTimer::timeout, this, [this] {
            if (done) return;
            if (this->step() || ++turns > 500) {
                done = true;
                timedOut = turns > 500;
                timer.stop();
                if (timedOut) {
                    if (auto* d = Visible<WDialog>()) d->reject();
                    QCoreApplication::quit();
                }
            }
        });
        timer.start(10);
    }
    bool done = false;
    bool timedOut = false;

private:
    std::function<bool()> step;
    QTimer timer;
    int turns = 0;
};

// Whether the process has loaded OpenGL for real: the toolkit's GL integration
// plugin, a GLX or EGL vendor library or a Mesa driver. (libGL.so.1 and libGLX.so.0
// are mapped in any case: the toolkit's Gui library links them.)
bool OpenGlLoaded() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return true;
    const QByteArray text = maps.readAll();
    return text.contains("gl-integration") || text.contains("/libGLX_") || text.contains("/libEGL_") ||
           text.contains("_dri.so");
}

AVFrame* Yuv(int w, int h, uint8_t y, uint8_t u, uint8_t v) {
    AVFrame* f = av_frame_alloc();
    f->format = AV_PIX_FMT_YUV420P;
    f->width = w;
    f->height = h;
    av_frame_get_buffer(f, 0);
    memset(f->data[0], y, static_cast<size_t>(f->linesize[0]) * h);
    memset(f->data[1], u, static_cast<size_t>(f->linesize[1]) * (h / 2));
    memset(f->data[2], v, static_cast<size_t>(f->linesize[2]) * (h / 2));
    return f;
}

// The program's start-up in a process of its own on the X display (OpenGL, once
// loaded, stays for the life of a process): prints whether OpenGL was loaded when
// the main window was first painted; then, with `turnOn`, the GPU surface is chosen
// as the settings page chooses it; a course's video surface is made and shows a
// red picture, and it prints which surface it was, whether OpenGL is loaded now
// and the colour on the screen in the middle of the player area.
int OpenGlChild(int argc, char** argv, bool turnOn) {
    PrepareToolkit();
    QApplication app(argc, argv);
    int stage = 0, wait = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        Win* win = Visible<Win>();
        if (!win || !win->windowHandle() || !win->windowHandle()->isExposed() || !win->Player()->Ready()) return;
        WMain* player = win->Player();
        if (stage == 0) {
            std::printf("first paint gl=%d\n", OpenGlLoaded() ? 1 : 0);
            if (turnOn) Config::Get().vgpu = true;
            // As an opening item: the course's surface, the loading page in place of
            // the logo, then the item's start.
            player->Prepare(QString(), QDir::temp());
            player->ShowLoading(0, QString());
            player->ShowMedia(MediaItem{}, 640, 360);
            stage = 1;
        } else if (stage == 1) {
            auto* gl = qobject_cast<MVideoG*>(player->SurfaceWidget());
            if (gl && !gl->Ready()) return;
            if (!win->windowHandle()->isExposed()) return;
            // A red picture, in each surface's own format.
            player->PaintFrame(gl ? Yuv(640, 360, 81, 90, 240) : RgbFrame(640, 360, qRgb(255, 0, 0)));
            stage = 2;
        } else if (stage == 2 && ++wait == 30) {
            const QPoint middle = player->mapToGlobal(player->rect().center());
            const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            std::printf("surface %s gl=%d colour=%s\n",
                        qobject_cast<MVideoG*>(player->SurfaceWidget()) ? "gpu" : "raster",
                        OpenGlLoaded() ? 1 : 0, qPrintable(screen.pixelColor(middle).name()));
            std::fflush(stdout);
            QCoreApplication::exit(0);
        }
    });
    poll.start(10);
    return RunStartup(app);
}

void CloseDefault() {
    QSqlDatabase::database(QSqlDatabase::defaultConnection, false).close();
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void toolkitPrepared();
    void unusableDatabaseFolder();
    void firstStartAndLanguage_data();
    void firstStartAndLanguage();
    void mainWindow();
    void dbError_data();
    void dbError();
    void resetDatabase();
    void openGlOnlyForTheGpuSurface_data();
    void openGlOnlyForTheGpuSurface();

private:
    std::unique_ptr<QTemporaryDir> tmp;
};

void TestStartup::init() {
    const QByteArray base = qgetenv("QUORVEL_TEST_TMP");
    tmp = base.isEmpty()
              ? std::make_unique<QTemporaryDir>()
              : std::make_unique<QTemporaryDir>(QString::fromLocal8Bit(base) + QStringLiteral("/st-XXXXXX"));
    QVERIFY(tmp->isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(tmp->filePath(QStringLiteral("data"))));
}

void TestStartup::cleanup() {
    CloseDefault();
    tmp.reset();
}

// What main does before the application object exists (this test's main does the same).
void TestStartup::toolkitPrepared() {
    QCOMPARE(QThread::currentThread()->priority(), QThread::TimeCriticalPriority);
    QVERIFY(QCoreApplication::testAttribute(Qt::AA_EnableHighDpiScaling));
    QCOMPARE(QGuiApplication::highDpiScaleFactorRoundingPolicy(),
             Qt::HighDpiScaleFactorRoundingPolicy::Round);
    QVERIFY(QCoreApplication::testAttribute(Qt::AA_UseDesktopOpenGL));
}

void TestStartup::unusableDatabaseFolder() {
    QFile file(tmp->filePath(QStringLiteral("file")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    qputenv("XDG_DATA_HOME", QFile::encodeName(tmp->filePath(QStringLiteral("file/data"))));

    bool sawWindow = false;
    QString message, button, head;
    bool parentless = false;
    Driver driver([&] {
        sawWindow = sawWindow || Visible<Win>();
        WDialog* dialog = Visible<WDialog>();
        if (!dialog) return false;
        message = Message(dialog);
        head = dialog->findChild<QLabel*>(QStringLiteral("head"))->isVisible() ? QStringLiteral("shown") : "";
        parentless = dialog->parentWidget() == nullptr;
        const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
        button = buttons.size() == 1 ? buttons.first()->text() : QString::number(buttons.size());
        QTest::mouseClick(buttons.first(), Qt::LeftButton);
        return true;
    });
    QApplication& app = *qApp;
    const int result = RunStartup(app);
    QVERIFY(!driver.timedOut);
    QCOMPARE(result, 0);
    QCOMPARE(message, QStringLiteral("<div><div>DbErr.</div></div>"));
    QCOMPARE(button, QStringLiteral("Close APP"));
    QCOMPARE(head, QString());
    QVERIFY(parentless);
    QVERIFY(!sawWindow);
    QVERIFY(!Visible<Win>());
    // Everything before the database ran: fonts, pixmaps, name, icon, palette, style sheet.
#ifdef QUORVEL_HAVE_RESOURCES
    // "kvfont" is no system family: only the registered resources provide it.
    QVERIFY(QFontDatabase().families().contains(QStringLiteral("kvfont")));
    QVERIFY(QFontDatabase().styles(QStringLiteral("kvfont")).size() >= 2);
    QVERIFY(!QApplication::windowIcon().isNull());
#endif
    QVERIFY(QCoreApplication::testAttribute(Qt::AA_UseHighDpiPixmaps));
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Quorvel"));
    QCOMPARE(qApp->styleSheet(), AppStyleSheet(Branding));
    QCOMPARE(QApplication::palette().brush(QPalette::Disabled, QPalette::Light).color(), QColor(0, 0, 0, 0));
}

void TestStartup::firstStartAndLanguage_data() {
    QTest::addColumn<QString>("stored"); // plang before the start; empty: the dialog asks
    QTest::addColumn<int>("pick");       // row chosen in the dialog
    QTest::addColumn<QString>("how");    // "click", "keys" (arrows), "reader" (accessibility toggle)
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("ltr");
    QTest::addColumn<QString>("site");
    QTest::newRow("Farsi by the arrow keys") << "" << 1 << "keys" << "Farsi" << false << "/fa";
    QTest::newRow("English clicked") << "" << 0 << "click" << "English" << true << "/en";
    QTest::newRow("English selected by a screen reader") << "" << 0 << "reader" << "English" << true << "/en";
    QTest::newRow("Kurdi clicked") << "" << 3 << "click" << "Kurdi" << false << "/ku";
    QTest::newRow("Arabic by the arrow keys") << "" << 2 << "keys" << "Arabic" << false << "/ar";
    QTest::newRow("Kurdi already chosen") << "Kurdi" << -1 << "" << "Kurdi" << false << "/ku";
    QTest::newRow("Arabic already chosen") << "Arabic" << -1 << "" << "Arabic" << false << "/ar";
}

void TestStartup::firstStartAndLanguage() {
    QFETCH(QString, stored);
    QFETCH(int, pick);
    QFETCH(QString, how);
    QFETCH(QString, language);
    QFETCH(bool, ltr);
    QFETCH(QString, site);
#ifndef QUORVEL_HAVE_RESOURCES
    if (ltr || language != QLatin1String("Farsi"))
        QSKIP("the translation catalogues are not built into this tree");
#endif
    const QString folder = tmp->filePath(QStringLiteral("data/Quorvel"));
    if (!stored.isEmpty()) {
        // A database of an earlier start (every table made), with its language.
        QVERIFY(OpenDatabase(folder));
        {
            QSqlQuery q;
            QVERIFY(
                q.exec(QStringLiteral("REPLACE INTO configs (key, val) VALUES ('plang', '%1')").arg(stored)));
        }
        CloseDefault();
    }

    QStringList rows;
    int preselected = -2;
    QString head;
    QStringList buttons;
    bool dialogShown = false, windowBeforeDialog = false, windowDuringDialog = false, parentless = false;
    bool strayReturnKept = false; // Return and Select before any choice leave the dialog up
    bool listHasKeys = false;     // the keyboard starts on the list: arrows choose at once
    Driver driver([&] {
        if (WDialog* dialog = Visible<WDialog>()) {
            dialogShown = true;
            windowDuringDialog = windowDuringDialog || Visible<Win>();
            parentless = dialog->parentWidget() == nullptr;
            buttons.clear();
            for (QPushButton* b : dialog->findChildren<QPushButton*>())
                buttons << b->text();
            auto* list = dialog->findChild<QListWidget*>();
            if (!list) return false;
            rows.clear();
            for (int i = 0; i < list->count(); ++i)
                rows << list->item(i)->text();
            preselected = list->selectedItems().size();
            head = dialog->findChild<QLabel*>(QStringLiteral("head"))->text();
            QPushButton* select = Button(dialog, QStringLiteral("Select"));
            listHasKeys = dialog->focusWidget() == list;
            // A stray Return (on the list, then on the dialog) and a press of Select
            // before any choice: the dialog stays.
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Return);
            QTest::keyClick(dialog, Qt::Key_Return);
            QTest::mouseClick(select, Qt::LeftButton);
            QCoreApplication::processEvents();
            strayReturnKept = dialog->isVisible() && !select->isEnabled() && list->selectedItems().isEmpty();
            if (how == QLatin1String("reader")) {
                // The row's own action, as a screen reader invokes it: it selects the row.
                QAccessibleInterface* cell = QAccessible::queryAccessibleInterface(list)->child(pick);
                if (!cell || !cell->actionInterface()) return false;
                cell->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
            } else if (how == QLatin1String("keys")) {
                QTest::keyClick(list, Qt::Key_Home);
                for (int i = 0; i < pick; ++i) QTest::keyClick(list, Qt::Key_Down);
            } else {
                QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                                  list->visualItemRect(list->item(pick)).center());
            }
            if (!select->isEnabled()) return false;
            QTest::mouseClick(select, Qt::LeftButton);
            return false;
        }
        if (Win* win = Visible<Win>()) {
            windowBeforeDialog = !dialogShown;
            win->close(); // the last window: the loop ends
            return true;
        }
        return false;
    });
    const int result = RunStartup(*qApp);
    QVERIFY(!driver.timedOut);
    QCOMPARE(result, 0);
    QCOMPARE(dialogShown, stored.isEmpty());
    if (stored.isEmpty()) {
        // Each language in its own script; none chosen beforehand.
        QCOMPARE(rows, (QStringList{QStringLiteral("English"), QStringLiteral("فارسی"), QStringLiteral("العربية"),
                                    QStringLiteral("کوردی")}));
        QCOMPARE(preselected, 0);
        QVERIFY(strayReturnKept);
        QVERIFY(listHasKeys);
        QCOMPARE(head, QStringLiteral("Quorvel Language"));
        // Asked before the main window exists, in a dialog of its own with one untranslated button.
        QVERIFY(!windowDuringDialog);
        QVERIFY(parentless);
        QCOMPARE(buttons, QStringList{QStringLiteral("Select")});
    } else {
        QVERIFY(windowBeforeDialog);
    }
    const Config& config = Config::Get();
    QCOMPARE(config.plang, language);
    QCOMPARE(config.ltr, ltr);
    QCOMPARE(SiteAddress, QLatin1String(Branding.site) + site);
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Quorvel"));
    QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("5.3.3.33"));
    QCOMPARE(qApp->styleSheet(), AppStyleSheet(Branding));
    QCOMPARE(QApplication::palette().brush(QPalette::Disabled, QPalette::Light).color(), QColor(0, 0, 0, 0));
    // The catalogue is removed again after the loop: keys come back untranslated.
    QCOMPARE(QCoreApplication::translate("QObject", "direction"), QStringLiteral("direction"));

    // The choice is stored: the next start asks nothing.
    QSqlQuery q(QStringLiteral("SELECT val FROM configs WHERE key='plang'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), language);
    QVERIFY(QFile::exists(folder + QStringLiteral("/kv5.db")));
}

void TestStartup::mainWindow() {
    Win win;
    QVERIFY(win.isVisible());
    QVERIFY(win.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(win.size(), QSize(900, 600));
    QCOMPARE(win.minimumSize(), QSize(352, 198));
    QCOMPARE(win.layoutDirection(), Qt::LeftToRight);
    QCOMPARE(win.focusPolicy(), Qt::ClickFocus);
    QVERIFY(QTest::qWaitForWindowExposed(&win));
    // The application style sheet paints it black.
    qApp->setStyleSheet(AppStyleSheet(Branding));
    const QImage shot = win.grab().toImage();
    QCOMPARE(shot.pixelColor(450, 300), QColor(Qt::black));
    qApp->setStyleSheet(QString());
}

void TestStartup::dbError_data() {
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("head");
    QTest::newRow("no catalogue: keys") << ""
                                        << "Reset APP"
                                        << "<div><div>DB 2 Error.</div></div>";
    QTest::newRow("English") << "English"
                             << "Reset the Program"
                             << "<div><div>Database error 2 occurred.</div></div>";
}

void TestStartup::dbError() {
    QFETCH(QString, catalogue);
    QFETCH(QString, button);
    QFETCH(QString, head);
    QTranslator translator;
    if (!catalogue.isEmpty()) {
#ifndef QUORVEL_HAVE_RESOURCES
        QSKIP("the translation catalogues are not built into this tree");
#endif
        QVERIFY(translator.load(QStringLiteral(":/qm/") + catalogue));
        QCoreApplication::installTranslator(&translator);
    }
    QVERIFY(OpenDatabase(tmp->filePath(QStringLiteral("data/Quorvel"))));
    Win win;
    QVERIFY(!win.DbError(QSqlError()));
    QVERIFY(!Visible<WDialog>());

    QSqlQuery q;
    QVERIFY(!q.exec(QStringLiteral("SELECT * FROM missing")));
    QVERIFY(win.DbError(q.lastError()));
    WDialog* dialog = Visible<WDialog>();
    QCoreApplication::removeTranslator(&translator);
    QVERIFY(dialog);
    QCOMPARE(dialog->parentWidget(), &win);
    QVERIFY2(Message(dialog).startsWith(head), qPrintable(Message(dialog)));
    QVERIFY(Message(dialog).contains(QStringLiteral("no such table: missing")));
    QVERIFY(Message(dialog).endsWith(QStringLiteral("</div></div>")));
    QVERIFY(Button(dialog, button));
    QCOMPARE(dialog->findChildren<QPushButton*>().size(), 1);
    // Opened without blocking.
    QCOMPARE(dialog->windowModality(), Qt::WindowModal);
    // Closing it any other way changes nothing.
    QPointer<WDialog> guard = dialog;
    QTest::keyClick(dialog, Qt::Key_Escape);
    QVERIFY(!dialog->isVisible());
    QVERIFY(QFile::exists(tmp->filePath(QStringLiteral("data/Quorvel/kv5.db"))));
    QVERIFY(guard);
}

// The reset deletes the file, starts the program anew and ends the loop.
void TestStartup::resetDatabase() {
    const QString folder = tmp->filePath(QStringLiteral("data/Quorvel"));
    QVERIFY(OpenDatabase(folder));
    // A stand-in for the program that only leaves a mark when it starts.
    const QString program = tmp->filePath(QStringLiteral("restart.sh"));
    const QString mark = tmp->filePath(QStringLiteral("restarted"));
    QFile script(program);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n[ $# -eq 0 ] && touch '" + QFile::encodeName(mark) + "'\n");
    script.close();
    QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

    QTimer::singleShot(0, [&] { ResetDatabase(program); });
    QTimer deadline; // never reached when the reset ends the loop
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    deadline.start(5000);
    QCOMPARE(qApp->exec(), 0);
    QVERIFY(!QFile::exists(folder + QStringLiteral("/kv5.db")));
    QVERIFY(!QSqlDatabase::database(QSqlDatabase::defaultConnection, false).isOpen());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(mark), 5000);
}

// OpenGL is loaded only for the GPU video surface: not at start-up while its
// setting is off, and when the setting is turned on later the surface still shows
// its picture in the main window. Each case is a start of its own on the X display.
void TestStartup::openGlOnlyForTheGpuSurface_data() {
    QTest::addColumn<bool>("stored");   // the setting at start-up
    QTest::addColumn<QString>("mode");  // what the child does after the first paint
    QTest::addColumn<bool>("glFirst");  // OpenGL loaded at the first paint
    QTest::addColumn<QString>("surface");
    QTest::addColumn<bool>("glLater");  // OpenGL loaded once the surface shows
    QTest::newRow("off") << false << "stay" << false << "raster" << false;
    QTest::newRow("off, then turned on") << false << "turn-on" << false << "gpu" << true;
    QTest::newRow("on") << true << "stay" << true << "gpu" << true;
}

void TestStartup::openGlOnlyForTheGpuSurface() {
    QFETCH(bool, stored);
    QFETCH(QString, mode);
    QFETCH(bool, glFirst);
    QFETCH(QString, surface);
    QFETCH(bool, glLater);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) QSKIP("needs an X display (scripts/test starts Xvfb)");
    {
        QVERIFY(OpenDatabase(tmp->filePath(QStringLiteral("data/Quorvel"))));
        QSqlQuery q;
        QVERIFY(q.exec(QStringLiteral("REPLACE INTO configs (key, val) VALUES ('plang', 'English')")));
        QVERIFY(q.exec(QStringLiteral("REPLACE INTO configs (key, val) VALUES ('vgpu', '%1')").arg(stored)));
    }
    CloseDefault();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Under the address checker: Mesa's software driver keeps a block it never frees and
    // unloads itself before the leak check, which can then name it only when every
    // allocation is unwound in full (tests/lsan.supp), and that makes a start with
    // OpenGL take minutes. The children skip the leak check; the program's start-up is
    // leak-checked in this test's own process and in the end-to-end test.
    if (env.contains(QStringLiteral("ASAN_OPTIONS")))
        env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(" detect_leaks=0"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--opengl-child"), mode});
    QVERIFY(child.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
    QVERIFY2(child.exitCode() == 0, qPrintable(QString::fromLocal8Bit(child.readAllStandardError()).right(6000)));
    QVERIFY2(out.contains(QStringLiteral("first paint gl=%1\n").arg(glFirst)), qPrintable(out));
    const QString line = QStringLiteral("surface %1 gl=%2 colour=#").arg(surface).arg(glLater);
    const int at = out.indexOf(line);
    QVERIFY2(at >= 0, qPrintable(out));
    // The red picture is on the screen, not only in the surface's own buffer.
    const QColor seen(out.mid(at + line.size() - 1, 7));
    QVERIFY2(seen.red() > 200 && seen.green() < 50 && seen.blue() < 50, qPrintable(out));
}

#ifdef QUORVEL_HAVE_RESOURCES
#include "resources/Resources.h"
#endif

int main(int argc, char** argv) {
    if (argc == 3 && qstrcmp(argv[1], "--opengl-child") == 0)
        return OpenGlChild(1, argv, qstrcmp(argv[2], "turn-on") == 0);
    PrepareToolkit();
    QApplication app(argc, argv);
    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup.moc"
