#pragma once
// The program's start-up, split where the application object is created:
//   PrepareToolkit();  QApplication app(argc, argv);  return RunStartup(app);
#include <QString>

class QApplication;
struct LanguageChoice;

// Before the application object exists: time-critical main thread, high-DPI
// scaling rounded to the nearest factor, desktop OpenGL.
void PrepareToolkit();

// With the application object: fonts, name and icon, palette, style sheet,
// database, settings (windows without OpenGL unless the GPU video surface is
// chosen), the first-start language, the catalogue and the text direction; then
// the main window and the event loop. Returns the loop's result,
// or the failure dialog's result when the database cannot be opened (no window
// is created then).
int RunStartup(QApplication& app);

// The start-up failure dialog ("DbErr.", "Close APP"), run blocking; its result.
int StartupFailure();

// Runs the first-start language dialog for a choice that asks, and returns the
// chosen name (the preselected one when the dialog is closed without its button).
QString AskLanguage(const LanguageChoice& choice);
