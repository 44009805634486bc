#pragma once

#include "run/ClientVariant.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <initializer_list>

/// Period values of a run, all derived from its two dates (DATUM OD and DATUM DO).
struct PeriodValues {
    QDate from;
    QDate to;
    QString code; ///< YYYYMM of `from` (field 1.1.)
    QDate monthStart;
    QDate monthEnd;
    QDate priorClose; ///< closing day before the period (`from` itself on the euro changeover day)
};

/// One entry of the country table: key (DRZ.SFDRZ) and abbreviation (DRZ.KRT).
struct CountryEntry {
    QString key;
    QString abbreviation;
};

/// The country table: entries in the order of DRZ, looked up by key (the first entry of a key wins).
class CountryTable {
public:
    CountryTable() = default;
    CountryTable(std::initializer_list<CountryEntry> entries) {
        for (const CountryEntry& e : entries) append(e);
    }
    void append(const CountryEntry& e) {
        entries_.append(e);
        if (!index_.contains(e.key)) index_.insert(e.key, e.abbreviation);
    }
    qsizetype size() const { return entries_.size(); }
    auto begin() const { return entries_.cbegin(); }
    auto end() const { return entries_.cend(); }
    /// The abbreviation of `key`, or null when the table has no such key.
    const QString* abbreviation(const QString& key) const {
        const auto it = index_.constFind(key);
        return it == index_.cend() ? nullptr : &it.value();
    }

private:
    QList<CountryEntry> entries_;
    QHash<QString, QString> index_;
};

/// What start-up reads from the database and the program's list files that every run and check
/// applies. A run keeps a copy (Qt's containers share their data, so the copy is cheap).
struct ReferenceValues {
    bool oracle = true;             ///< false: the database gets the DB2 statements
    QString contractExclusions;     ///< idpogi.INI: contract ids left out of purchases and sales, as an SQL list
    QString documentTypeExclusions; ///< PREKNJIZBE.CONF: document types left out, as an SQL list
    QDate euroChangeover;           ///< EUROOBD 'ES'; invalid until read (matches no date)
    ClientVariant client;           ///< what the client institution changes in the report
    QString reporterRegistration;   ///< a blank and the registration number of person 2 (field 1.2.)
    QString institutionName;        ///< OSB.NZV of person 2
    ::CountryTable countries;
};

/// What start-up reads: written by the engine's start-up sequence only, never changed afterwards.
struct RunState {
    QString dbAlias;
    QString dbUser;
    QString dbPassword;

    QStringList activityCodes; ///< up to nine; entries 0..4 belong to the activity boxes
    QStringList activityNames;
    QString programFolder; ///< with a trailing separator

    ReferenceValues reference;
};
