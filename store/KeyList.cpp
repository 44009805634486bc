/*
 * Writes an IN list of a fixed number of numbered placeholders and binds a set of keys to it,
 * padding short sets with their first key.
 */
#include "store/KeyList.h"

#include <stdexcept>

namespace store {

QString KeyList::in(const QString& column) const {
    QString text = column + QStringLiteral(" IN (");
    for (int i = 1; i <= places_; ++i) {
        if (i > 1) text += QStringLiteral(", ");
        text += u':' + name_ + u'_' + QString::number(i);
    }
    return text + u')';
}

void KeyList::bind(Query& query, const QList<qint32>& keys) const {
    if (keys.isEmpty() || keys.size() > places_)
        throw std::logic_error("a key list takes between one key and as many keys as it has places");
    for (int i = 0; i < places_; ++i)
        query.bindInt(name_ + u'_' + QString::number(i + 1), keys.value(i, keys.first()));
}

} // namespace store
