#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringList>

/// Text of a statement made of fixed pieces. Every statement of the report is written this way:
/// `s << piece << piece ...; return s.text();`. By default one blank goes between consecutive
/// pieces; statements whose pieces carry their own blanks (and sometimes none between them) are
/// built with `SqlPieces::AsWritten`, which puts nothing between them.
class SqlPieces {
public:
    enum Joint { OneBlank, AsWritten };

    explicit SqlPieces(Joint joint = OneBlank) : joint_(joint) {}

    SqlPieces& operator<<(const QString& piece) {
        pieces_.append(piece);
        return *this;
    }
    SqlPieces& operator<<(const char* piece) { return *this << QString::fromUtf8(piece); }
    SqlPieces& operator<<(QLatin1String piece) { return *this << QString(piece); }
    SqlPieces& operator<<(const SqlPieces& inner) { return *this << inner.text(); }

    QString text() const { return joint_ == OneBlank ? pieces_.join(u' ') : pieces_.join(QString()); }

private:
    Joint joint_;
    QStringList pieces_;
};
