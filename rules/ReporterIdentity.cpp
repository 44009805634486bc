#include "rules/ReporterIdentity.h"

#include "rules/ClientVariants.h"

#include "run/StepErrors.h"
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
