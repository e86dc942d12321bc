#pragma once
// The base of the rows that take part in a page's search: it carries the two texts
// the search compares against, the name and the description. GUI thread only.
#include <QFrame>
#include <QString>

class WSearch : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WSearch)
public:
    WSearch(const QString& name, const QString& description, QWidget* parent = nullptr);

    // Shows or hides the row for the lower-cased term; true when it is now visible.
    // By default the shared rule (SearchMatches) over the two texts as they are kept:
    // rows keep them lower-cased.
    virtual bool Search(const QString& term);

    const QString& SearchName() const { return name; }
    const QString& SearchDescription() const { return description; }

protected:
    QString name;
    QString description;
};
