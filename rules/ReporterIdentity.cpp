#include "rules/ReporterIdentity.h"

#include "rules/ClientVariants.h"

#include "run/StepErrors.h"
#include "store/KeyList.h"
#include "store/Query.h"
#include "store/SqlPieces.h"

// Old name: PomoznaPolja.
ReporterIdentity readReporterIdentity(const Context& ctx) {
    ReporterIdentity s;
    QString mts;
    store::Query query(ctx.db);
    // The reporter's registration number goes into every report row: a failing look-up stops start-up.
    showingStatementOnFailure(ctx.op, [&] {
        query.setSql(QStringLiteral("SELECT NZV, MTS FROM OSB WHERE SFOSB=2"));
        query.open();
        if (!query.eof()) mts = query.text(QStringLiteral("MTS"));
        s.registration = QStringLiteral(" ") + mts;
    });

    const QString value = showingStatementOnFailure(ctx.op, [&] {
        query.setSql(QStringLiteral("SELECT vrednost FROM INISET WHERE Kljuc = 'RW_ClientId' "));
        query.open();
        return query.eof() ? QString() : query.text(QStringLiteral("VREDNOST"));
    });
    s.client = clientVariantFor(clientIdFor(value, mts));

    // The country table holds every country of DRZ.
    query.setSql(QStringLiteral("SELECT KRT, SFDRZ FROM DRZ "));
    query.open();
    while (!query.eof()) {
        s.countries.append({query.text(QStringLiteral("SFDRZ")), query.text(QStringLiteral("KRT"))});
        query.next();
    }
    return s;
}

// Old name: NazivDrzave.
QString countryAbbreviation(const CountryTable& countries, const QString& key) {
    const QString* abbreviation = countries.abbreviation(key);
    return abbreviation ? *abbreviation : key;
}

// Old name: VrniNazivOsb.
QString personName(const Context& ctx, qint32 personId) {
    // A statement that fails (not one that finds no row) is passed on: a report without the
    // client's name would go out as if it were complete.
    store::Query query(ctx.db);
    SqlPieces s(SqlPieces::AsWritten);
    s << "SELECT NZV, IME FROM OSB" << " WHERE SFOSB=" << QString::number(personId);
    query.setSql(s.text());
    query.open();
    if (query.eof()) return QStringLiteral(" ");
    return query.text(QStringLiteral("NZV")).trimmed() + u' ' + query.text(QStringLiteral("IME")).trimmed();
}

// Old name: VrniMaticnoOsb.
QString personRegistrationNumber(const Context& ctx, qint32 personId) {
    store::Query query(ctx.db);
    SqlPieces s(SqlPieces::AsWritten);
    s << "SELECT MTS FROM OSB" << " WHERE SFOSB=" << QString::number(personId);
    query.setSql(s.text());
    query.open();
    return query.eof() ? QString() : query.text(QStringLiteral("MTS")).trimmed();
}

QString personIdentityStatement(int places) {
    SqlPieces s(SqlPieces::AsWritten);
    s << "SELECT NZV, IME, MTS, SFOSB KEY_SFOSB FROM OSB WHERE " << store::KeyList(QStringLiteral("SFOSB"), places).in(QStringLiteral("SFOSB"));
    return s.text();
}

QHash<qint32, PersonIdentity> personIdentities(const Context& ctx, const QList<qint32>& personIds, int places) {
    QHash<qint32, PersonIdentity> found;
    QList<qint32> several;
    store::Query query(ctx.db);
    query.setSql(personIdentityStatement(places));
    store::KeyList(QStringLiteral("SFOSB"), places).bind(query, personIds);
    for (query.open(); !query.eof(); query.next()) {
        const qint32 person = query.integer(QStringLiteral("KEY_SFOSB"));
        if (found.contains(person)) {
            several.append(person);
            continue;
        }
        found.insert(person, {query.text(QStringLiteral("NZV")).trimmed() + u' ' + query.text(QStringLiteral("IME")).trimmed(),
                              query.text(QStringLiteral("MTS")).trimmed()});
    }
    query.close();
    // Which of several rows the per-person look-ups read is the engine's choice: theirs decides.
    for (const qint32 person : std::as_const(several))
        found.insert(person, {personName(ctx, person), personRegistrationNumber(ctx, person)});
    // A person without a row in OSB.
    for (const qint32 person : personIds)
        if (!found.contains(person)) found.insert(person, {QStringLiteral(" "), QString()});
    return found;
}
