/*
 * Keeps the two texts a row is searched by, and sets its visibility from the shared match.
 */
#include "library/WSearch.h"

#include "library/LibraryRules.h"

WSearch::WSearch(const QString& name, const QString& description, QWidget* parent)
    : QFrame(parent), name(name), description(description) {}

bool WSearch::Search(const QString& term) {
    const bool visible = SearchMatches(term, name, description);
    setVisible(visible);
    return visible;
}
