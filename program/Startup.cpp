#include "program/Startup.h"

#include "app/Branding.h"
#include "app/Config.h"
#include "app/Database.h"
#include "app/StartupTrace.h"
#include "app/WDialog.h"
#include "app/WindowSurfaces.h"
#include "platform/Platform.h"
#include "window/Win.h"
#ifdef QUORVEL_HAVE_RESOURCES
#include "resources/Resources.h"
#endif

#include <QApplication>
#include <QFontDatabase>
#include <QIcon>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QLocale>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTranslator>
#include <memory>

extern "C" {
#include <libavutil/log.h>
}

void PrepareToolkit() {
    QThread::currentThread()->setPriority(QThread::TimeCriticalPriority);
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
    QCoreApplication::setAttribute(Qt::AA_UseDesktopOpenGL);
}

int StartupFailure() {
    // Held by a guard: the button releases the dialog itself.
    QPointer<WDialog> dialog = new WDialog(nullptr);
    dialog->AddButton(QObject::tr("Close APP"));
    dialog->SetMessage(QStringLiteral("<div>") + QObject::tr("DbErr.") + QStringLiteral("</div>"), false);
    const int result = dialog->exec();
    delete dialog.data();
    return result;
}

QString AskLanguage(const LanguageChoice& choice) {
    QPointer<WDialog> dialog = new WDialog(nullptr);
    dialog->SetHead(QLatin1String(AppName) + QStringLiteral(" Language"));
    // Each language by its own name; the row keeps the stored name. No row is chosen
    // until the learner chooses one (a click, the arrow keys, Space or a screen
    // reader's toggle select it), so that a stray Return takes no language.
    auto* list = new QListWidget(dialog);
    for (const QString& name : choice.names) {
        auto* item = new QListWidgetItem(LanguageOwnName(name), list);
        item->setData(Qt::UserRole, name);
    }
    list->setAccessibleName(QStringLiteral("Language"));
    list->setCurrentRow(-1);
    dialog->SetBody(list);
    QPushButton* select = dialog->AddButton(QStringLiteral("Select"));
    select->setEnabled(false);
    // The keyboard starts on the list: the arrow keys choose at once (nothing else
    // on the dialog takes the keyboard while Select is off).
    list->setFocus(Qt::ActiveWindowFocusReason);
    QString chosen;
    QObject::connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, [&chosen, list, select] {
        const QList<QListWidgetItem*> rows = list->selectedItems();
        chosen = rows.isEmpty() ? QString() : rows.first()->data(Qt::UserRole).toString();
        select->setEnabled(!chosen.isEmpty());
    });
    // Escape closes the dialog without a choice: it asks again.
    while (chosen.isEmpty() && dialog) dialog->exec();
    delete dialog.data();
    return chosen;
}

int RunStartup(QApplication& app) {
    av_log_set_level(AV_LOG_QUIET); // the program keeps no log
#ifdef QUORVEL_HAVE_RESOURCES
    QuorvelInitResources();
#endif
    for (const char* font : {":/font/fn.ttf", ":/font/fb.ttf", ":/font/ft.ttf"})
        QFontDatabase::addApplicationFont(QLatin1String(font)); // a font that fails is ignored
    StartupMark("fonts");
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QCoreApplication::setApplicationName(QLatin1String(AppName));
    QCoreApplication::setApplicationVersion(QLatin1String(AppVersion));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/skin/icon")));

    // Disabled texts without an embossed shadow.
    QPalette palette = QApplication::palette();
    palette.setBrush(QPalette::Disabled, QPalette::Light, QBrush(QColor(0, 0, 0, 0)));
    QApplication::setPalette(palette);

    app.setStyleSheet(AppStyleSheet(Branding));
    StartupMark("style sheet");

    // No setting read yet: the failure dialog needs no OpenGL.
    ChooseWindowSurfaces(false);
    if (!OpenDatabase(Platform::Get().AppDataFolder())) return StartupFailure();

    StartupMark("database");
    Config& config = Config::Get();
    config.Load();
    // OpenGL only for the GPU video surface (also when it is chosen later: WMain).
    ChooseWindowSurfaces(config.vgpu);
    if (config.plang.isEmpty()) {
        const LanguageChoice choice =
            ChooseLanguage(OfferedLanguages(Branding), QString::fromUtf8(Branding.preferred),
                           QLocale::languageToString(QLocale::system().language()));
        config.SetLanguage(choice.ask ? AskLanguage(choice) : choice.names.value(0));
    }
    SiteAddress = MakeSiteAddress(QString::fromLatin1(Branding.site), config.plang);

    QTranslator translator;
    // The catalogues are stored without the suffix; the lookup also tries the bare name.
    translator.load(QStringLiteral(":/qm/") + config.plang + QStringLiteral(".qm"));
    QCoreApplication::installTranslator(&translator);
    config.ltr = CatalogueIsLeftToRight();
    StartupMark("settings and catalogue");


    int result;
    {
        auto win = std::make_unique<Win>();
        StartupMark("window built");
        result = app.exec();
    }
    QCoreApplication::removeTranslator(&translator);
    return result;
}
