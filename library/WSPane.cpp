/*
 * Switches a page's header between its normal row and a search box, and delays the filtering until
 * typing pauses. Each edit hides the rows behind the spinner and restarts one single-shot timer;
 * when that fires, the term goes to the page's own Search and the rows come back. Closing filters
 * with an empty term first and then resets the box, timer and spinner.
 */
#include "library/WSPane.h"

#include "controls/BButton.h"
#include "controls/WLoad.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

WSPane::WSPane(QWidget* parent) : WPane(parent) {
    searchRow = new QWidget(header);
    searchRow->setObjectName(QStringLiteral("search"));
    searchRow->hide();
    auto* searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    edit = new QLineEdit(searchRow);
    edit->setPlaceholderText(tr("Search"));
    edit->setAccessibleName(tr("Search"));
    // Typed text runs right to left whatever the interface language.
    QKeyEvent direction(QEvent::KeyPress, Qt::Key_Direction_R, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &direction);
    searchLayout->addWidget(edit);
    closeButton = new BButton(QStringLiteral("close"), tr("Close Search"), 18, 30, 30, 0, searchRow);
    searchLayout->addWidget(closeButton);
    headerLayout->addWidget(searchRow);

    searchButton = new BButton(QStringLiteral("search"), tr("Search"), 18, 30, 30, 0, headerRow);
    headerRowLayout->addWidget(searchButton);

    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer); // never before the 1.5 s are up

    spinner = new WLoad(this, 50, 8, 22, QColor(QStringLiteral("#61D")));
    mainLayout->addWidget(spinner, 1);
    // Lifts the size limit to Qt's widget maximum, so the layout can stretch the spinner over the
    // space the rows leave.
    spinner->setMaximumSize(16777215, 16777215);
    spinner->hide();

    connect(searchButton, &QPushButton::clicked, this, &WSPane::OpenSearch);
    connect(closeButton, &QPushButton::clicked, this, &WSPane::CloseSearch);
    connect(edit, &QLineEdit::textEdited, this, &WSPane::Edited);
    connect(&timer, &QTimer::timeout, this, &WSPane::Delayed);
}

void WSPane::OpenSearch() {
    edit->setFocus(Qt::OtherFocusReason);
    searchRow->show();
    headerRow->hide();
}

void WSPane::CloseSearch() {
    // Must come with the reset: ResetSearch leaves rows hidden by the last filter as they are.
    Search(QString());
    ResetSearch();
}

void WSPane::ResetSearch() {
    // A search still waiting for its delay is dropped with the term it was for.
    timer.stop();
    spinner->Stop();
    scroll->show();
    // Clearing from code does not emit textEdited, so this does not start the delay again.
    edit->clear();
    headerRow->show();
    searchRow->hide();
}

void WSPane::Edited() {
    scroll->hide();
    // Laid out at the pane's size first, so the spinner centres itself there.
    spinner->show();
    mainLayout->activate();
    spinner->SetProgress(0);
    // Starting a running timer restarts it: keystrokes at 0 and 1000 ms give one search, at 2500
    // ms.
    timer.start(kSearchDelayMs);
}

void WSPane::Delayed() {
    Search(edit->text().toLower());
    spinner->Stop();
    scroll->show();
}
