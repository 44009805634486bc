/*
 * Turns a work-table column name into the title and tooltip the windows show. columnTitle trims
 * and uppercases the name, then looks in three places in turn: the report fields, the aliases and
 * the other titles. An alias takes its hint from the report field it names and adds a title and
 * note of its own. The country columns K15 and K21 get a coding suffix that depends on which rows
 * are shown. Each list is a function-local static built on first use and returned by reference, so
 * the pointers that reportFieldOfColumn returns stay valid.
 */
#include "rules/ColumnTitles.h"

#include <QHash>

namespace {

/// The country fields whose detail rows hold the key and whose report rows hold the abbreviation.
bool codedDifferently(const QString& column) { return column == u"K15" || column == u"K21"; }

/// Columns named after a report field with a title of their own, and what the review writes into
/// some of them (the opening and closing quantities).
struct Alias {
    // Must name a column that reportFields holds: columnTitle dereferences the look-up of this
    // column without checking it.
    const char* field;
    const char* title;
    // UTF-8 text added to the hint after "; ", or nullptr for none.
    const char* note;
};

// Keys are uppercase because columnTitle uppercases the name before the look-up. An alias of K15
// (DRZAVA) shows its own title without codingOf, but its hint still carries codingNote through
// fieldHint.
const QHash<QString, Alias>& aliases() {
    static const QHash<QString, Alias> list = {
        // The review's display columns.
        {QStringLiteral("ZACETNO_STANJE"), {"K31", "Začetno stanje", nullptr}},
        {QStringLiteral("IZDAJA"), {"K32", "Začetna količina (3.2.)",
                                    "pregled v podrobnih vrsticah zapiše v polje 3.2. začetno količino"}},
        {QStringLiteral("NAKUP"), {"K34", "Nakupi", nullptr}},
        {QStringLiteral("PRODAJA"), {"K35", "Prodaje", nullptr}},
        {QStringLiteral("KONCNO_STANJE"), {"K37", "Končno stanje", nullptr}},
        {QStringLiteral("LOT_KONCNO_STANJE"), {"K38", "Končna količina",
                                               "pregled v podrobnih vrsticah zapiše v polje 3.8. končno količino"}},
        {QStringLiteral("LOT_ZACETNO_STANJE"), {"K310", "Začetna količina",
                                                "pregled v podrobnih vrsticah zapiše v polje 3.10. začetno količino"}},
        {QStringLiteral("PROVIZIJA"), {"K39", "Provizija", nullptr}},
        {QStringLiteral("NAZIV_STRANKE"), {"K16", "Stranka", nullptr}},
        {QStringLiteral("KRTVP"), {"K26", "Oznaka VP", nullptr}},
        {QStringLiteral("DRZAVA"), {"K15", "Država stranke (oznaka)", "oznaka države iz šifranta držav"}},
    };
    return list;
}

/// Readable titles of the columns that are not report fields.
const QHash<QString, QString>& otherTitles() {
    static const QHash<QString, QString> list = {
        // work tables and the review
        {QStringLiteral("IDPOR"), QStringLiteral("Poročilo")},
        {QStringLiteral("DATUM"), QStringLiteral("Zapisano")},
        {QStringLiteral("CTRL"), QStringLiteral("Zaporedna št.")},
        {QStringLiteral("SFOSB"), QStringLiteral("Stranka (id)")},
        {QStringLiteral("SFVP"), QStringLiteral("VP (id)")},
        {QStringLiteral("SFSOS"), QStringLiteral("Vrsta osebe")},
        {QStringLiteral("SFDRZ"), QStringLiteral("Država (šifra)")},
        {QStringLiteral("SEKTORIZACIJA"), QStringLiteral("Sektor")},
        {QStringLiteral("OBLIKA"), QStringLiteral("Oblika imetja")},
        {QStringLiteral("ZACLOT"), QStringLiteral("Začetna količina")},
        {QStringLiteral("UGOTOVITVE"), QStringLiteral("Ugotovitve")},
        // the register of runs
        {QStringLiteral("PERIOD_FROM"), QStringLiteral("Od")},
        {QStringLiteral("PERIOD_TO"), QStringLiteral("Do")},
        {QStringLiteral("RUN_STATE"), QStringLiteral("Stanje")},
        {QStringLiteral("RUN_USER"), QStringLiteral("Uporabnik")},
        {QStringLiteral("STARTED"), QStringLiteral("Začetek")},
        {QStringLiteral("ENDED"), QStringLiteral("Konec")},
        {QStringLiteral("DETAIL_ROWS"), QStringLiteral("Podrobnih vrstic")},
        {QStringLiteral("REPORT_ROWS"), QStringLiteral("Vrstic poročila")},
        {QStringLiteral("MOVED_BY"), QStringLiteral("Stanje spremenil")},
        {QStringLiteral("REVISES"), QStringLiteral("Popravek poročila")},
        // the comparison of two reports
        {QStringLiteral("KLJUC"), QStringLiteral("Ključ")},
        {QStringLiteral("PRISOTNOST"), QStringLiteral("V poročilu")},
        {QStringLiteral("SPREMEMBA"), QStringLiteral("Sprememba")},
        // trades (DOG) and holdings (VPSHST)
        {QStringLiteral("ZPD"), QStringLiteral("Datum poravnave")},
        {QStringLiteral("DAN"), QStringLiteral("Dan")},
        {QStringLiteral("IDPOG"), QStringLiteral("Pogodba")},
        {QStringLiteral("IDDOG"), QStringLiteral("Posel")},
        {QStringLiteral("SFDOG"), QStringLiteral("Vrsta dokumenta")},
        {QStringLiteral("SFPDG"), QStringLiteral("Vrsta premika")},
        {QStringLiteral("SFDJV"), QStringLiteral("Dejavnost")},
        {QStringLiteral("LOT"), QStringLiteral("Količina")},
        {QStringLiteral("VP"), QStringLiteral("Sprememba imetja")},
        {QStringLiteral("GLVVLT"), QStringLiteral("Cena")},
        {QStringLiteral("OBRVLT"), QStringLiteral("Obresti")},
        {QStringLiteral("TCJVLT"), QStringLiteral("Tečaj")},
        {QStringLiteral("LOT0"), QStringLiteral("Količina")},
        {QStringLiteral("GLV"), QStringLiteral("Cena")},
        {QStringLiteral("OBR"), QStringLiteral("Obresti na enoto")},
        {QStringLiteral("GLVVRD"), QStringLiteral("Vrednost")},
        {QStringLiteral("OBRVRD"), QStringLiteral("Vrednost obresti")},
    };
    return list;
}

/// " (šifra)" or " (oznaka)" after the name of a country field coded differently in the two tables.
QString codingOf(const QString& column, ShownRows rows) {
    // For example, K31 gives an empty string, K15 over detail rows gives " (šifra)" and K21 over
    // report rows gives " (oznaka)".
    if (!codedDifferently(column)) return {};
    return rows == ShownRows::Detail ? QStringLiteral(" (šifra)") : QStringLiteral(" (oznaka)");
}

// Added to every hint of K15 and K21 whatever rows are shown, because it describes both codings at
// once.
QString codingNote(const QString& column) {
    return codedDifferently(column)
               ? QStringLiteral("; podrobne vrstice hranijo šifro države (S), vrstice poročila njeno oznako (SVN)")
               : QString();
}

// The three strings fill %1 to %3 in order, so K31 gives "Polje 3.1. Začetno stanje (stolpec
// K31)".
QString fieldHint(const ReportField& f) {
    return QStringLiteral("Polje %1 %2 (stolpec %3)").arg(f.number, f.name, f.column) + codingNote(f.column);
}

} // namespace

// Entry order is the workbook order, which the windows and tests read. The number, column and name
// are given in the same order as the ReportField members.
const std::vector<ReportField>& reportFields() {
    static const std::vector<ReportField> list = {
        {"1.1.", "K11", "Obdobje"},
        {"1.2.", "K12", "Matična št. poročevalca"},
        {"1.3.", "K13", "Lastno (1) ali za stranke (2)"},
        {"1.4.", "K14", "Oblika imetja"},
        {"1.5.", "K15", "Država stranke"},
        {"1.6.", "K16", "Stranka"},
        {"1.7.", "K17", "Matična št. stranke"},
        {"1.8.", "K18", "Sektor stranke"},
        {"2.1.", "K21", "Država izdajatelja"},
        {"2.2.", "K22", "Izdajatelj"},
        {"2.3.", "K23", "Matična št. izdajatelja"},
        {"2.4.", "K24", "Sektor izdajatelja"},
        {"2.5.", "K25", "ISIN"},
        {"2.6.", "K26", "Oznaka VP"},
        {"2.7.", "K27", "Vrsta VP"},
        {"2.8.", "K28", "Izdana količina"},
        {"2.9.", "K29", "Valuta nominale"},
        {"2.10.", "K210", "Nominalna vrednost"},
        {"3.1.", "K31", "Začetno stanje"},
        {"3.2.", "K32", "Nakupi ob izdaji"},
        {"3.3.", "K33", "Zapadlosti"},
        {"3.4.", "K34", "Nakupi"},
        {"3.5.", "K35", "Prodaje"},
        {"3.6.", "K36", "Uskladitev"},
        {"3.7.", "K37", "Končno stanje"},
        {"3.8.", "K38", "Dohodki"},
        {"3.9.", "K39", "Provizija"},
        {"3.10.", "K310", "Natečene obresti"},
        {"3.11.", "K311", "Končna količina"},
        {"3.12.", "K312", "Neposredna naložba"},
        {"3.13.", "K313", "Država trga"},
        {"3.14.", "K314", "Valuta nominale (šifra)"},
    };
    return list;
}

// A linear, case-insensitive search through the 32 entries. The pointer points into the static
// list, so it lives as long as the program.
const ReportField* reportFieldOfColumn(const QString& column) {
    for (const ReportField& f : reportFields())
        if (f.column.compare(column, Qt::CaseInsensitive) == 0) return &f;
    return nullptr;
}

// Report fields are checked first, so an alias or other title with the same key as a field column
// would never be reached. For example, " k31" becomes "K31" and gives "3.1. Začetno stanje" with
// the field hint.
ColumnTitle columnTitle(const QString& column, ShownRows rows) {
    // Normalised so that it matches the uppercase keys of both hashes and the case-insensitive
    // field search.
    const QString name = column.trimmed().toUpper();
    if (const ReportField* f = reportFieldOfColumn(name))
        return {f->number + u' ' + f->name + codingOf(f->column, rows), fieldHint(*f)};
    if (const auto alias = aliases().constFind(name); alias != aliases().cend()) {
        const ReportField* f = reportFieldOfColumn(QLatin1String(alias->field));
        // For example, DRZAVA gives "Stolpec DRZAVA: Polje 1.5. Država stranke (stolpec K15)",
        // then the K15 coding note, then the alias note.
        QString hint = QStringLiteral("Stolpec %1: ").arg(name) + fieldHint(*f);
        if (alias->note) hint += QStringLiteral("; ") + QString::fromUtf8(alias->note);
        return {QString::fromUtf8(alias->title), hint};
    }
    // These columns have no field behind them, so the hint only names the column.
    if (const auto other = otherTitles().constFind(name); other != otherTitles().cend())
        return {*other, QStringLiteral("Stolpec ") + name};
    // An empty title and hint: callers can tell an unknown column by the empty title.
    return {};
}
