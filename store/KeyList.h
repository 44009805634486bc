#pragma once

#include "store/Query.h"

#include <QList>
#include <QString>

namespace store {

/// Integer keys of many rows bound at once as the places of an IN list (":SFVP_1, :SFVP_2, ...").
/// The number of places is fixed, so a statement's text is the same for every set of keys and is
/// prepared once; a set with fewer keys repeats its first key in the places left over (an IN list
/// is a set, so the repetition changes nothing).
class KeyList {
public:
    KeyList(QString name, int places) : name_(std::move(name)), places_(places) {}

    /// "column IN (:NAME_1, ..., :NAME_n)".
    QString in(const QString& column) const;
    /// Binds `keys` (at least one, at most `places`) to the list's places.
    void bind(Query& query, const QList<qint32>& keys) const;
    int places() const { return places_; }

private:
    QString name_;
    int places_;
};

} // namespace store
