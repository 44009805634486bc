/*
 * Maps each severity to the word the findings show, and keeps the fixed list of check rules, each
 * pairing a rule id with its severity and a one-line explanation; findCheckRule looks a rule up by
 * id in that list.
 */
#include "rules/CheckCatalogue.h"

QString severityText(Severity severity) {
    switch (severity) {
    case Severity::Error: return QStringLiteral("Napaka");
    case Severity::Warning: return QStringLiteral("Opozorilo");
    case Severity::Notice: return QStringLiteral("Obvestilo");
    }
    // Reached only for a value outside the three enumerators, which then gets an empty word.
    return {};
}

const std::vector<CheckRule>& checkCatalogue() {
    using S = Severity;
    // Built once, on the first call, and kept until the program ends, so the references and
    // pointers handed out stay valid; the order is errors, then warnings, then the one notice.
    static const std::vector<CheckRule> rules = {
        {rule::Isin, S::Error, QStringLiteral("ISIN (2.5.) ni veljaven: dve črki, devet črk ali številk in kontrolna številka ISO 6166.")},
        {rule::Country, S::Error, QStringLiteral("Oznake države (1.5., 2.1., 3.13.) ni v šifrantu držav.")},
        {rule::Sector, S::Error, QStringLiteral("Sektor (1.6., 1.8., 2.4.) ni šifra, ki jo dajo pravila sektorjev.")},
        {rule::RegNo, S::Error, QStringLiteral("Domača matična ali davčna številka (1.2., 1.7.) nima prave oblike ali kontrolne številke.")},
        {rule::Negative, S::Error, QStringLiteral("Začetno ali končno stanje (3.1., 3.7.) ali končna količina (3.11.) je negativna.")},
        {rule::Required, S::Error, QStringLiteral("Obvezno polje je prazno.")},
        {rule::NotFinite, S::Error, QStringLiteral("Znesek ali količina (3.1. do 3.11.) ni končno število.")},
        {rule::Revaluation, S::Warning, QStringLiteral("Prevrednotenje (3.6.) je večje od dovoljenega deleža večjega od začetnega in končnega stanja.")},
        {rule::MissingPrice, S::Warning, QStringLiteral("Končno stanje (3.7.) je 1, ker za količino ni vrednosti: manjka cena.")},
        {rule::Continuity, S::Warning, QStringLiteral("Začetno stanje (3.1.) se razlikuje od končnega stanja (3.7.) prejšnjega poročila.")},
        {rule::Disappeared, S::Warning, QStringLiteral("Imetje s končnim stanjem v prejšnjem poročilu v tem poročilu nima vrstice.")},
        {rule::Appeared, S::Warning, QStringLiteral("Vrstica z začetnim stanjem, ki je v prejšnjem poročilu ni.")},
        {rule::Unsectored, S::Warning, QStringLiteral("Stranka brez sektorja je ostala v poročilu.")},
        {rule::NotCompared, S::Notice, QStringLiteral("Primerjava s prejšnjim poročilom ni bila narejena.")},
    };
    return rules;
}

const CheckRule* findCheckRule(const QString& id) {
    // A linear scan where the first rule with an equal id wins; the pointer points into the static
    // list.
    for (const CheckRule& r : checkCatalogue())
        if (r.id == id) return &r;
    return nullptr;
}
