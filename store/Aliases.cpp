/*
 * Reads an alias file in two passes: the lines are gathered per section, keys upper-cased, into
 * pending entries, and then each section with a known driver and a database becomes a definition.
 * Every unusable line or section is reported with its line number, and parsing goes on.
 * resolveAlias looks a name up upper-cased, with the built-in LB alias as fallback.
 */
#include "store/Aliases.h"

#include <QDir>
#include <QRegularExpression>

namespace store {

QHash<QString, AliasDefinition> parseAliases(const QString& text, const QString& baseFolder,
                                             QList<AliasFileProblem>* problems) {
    QHash<QString, AliasDefinition> result;
    struct Pending {
        QString driver, database, driverName;
        bool perRow = false;
        int line = 0;
    };
    QHash<QString, Pending> sections;
    QString current;
    auto problem = [&](int line, const QString& what) {
        if (problems) problems->append({line, what});
    };

    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        const int number = i + 1;
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#')) continue;
        if (line.startsWith(u'[')) {
            // "[]" is refused by the length check; "[ ]" passes but gives an empty name, so its
            // keys are reported as outside any section.
            if (!line.endsWith(u']') || line.size() < 3) {
                problem(number, QStringLiteral("section name without closing bracket"));
                // Clearing the section makes the keys that follow be reported instead of joining
                // the previous section.
                current.clear();
                continue;
            }
            current = line.mid(1, line.size() - 2).trimmed().toUpper();
            // A repeated section merges into the first, later keys overwriting earlier ones, and
            // its problems name the last header's line.
            sections[current].line = number;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Covers both a line without '=' (index -1) and one starting with it (an empty key).
        if (eq <= 0) {
            problem(number, QStringLiteral("line is neither a section nor a key = value"));
            continue;
        }
        if (current.isEmpty()) {
            problem(number, QStringLiteral("key outside any alias section"));
            continue;
        }
        const QString key = line.left(eq).trimmed().toUpper();
        const QString value = line.mid(eq + 1).trimmed();
        Pending& p = sections[current];
        // The driver is upper-cased so "sqlite" matches; DATABASE keeps its letter case as
        // written.
        if (key == QLatin1String("DRIVER")) p.driver = value.toUpper();
        else if (key == QLatin1String("DATABASE")) p.database = value;
        else if (key == QLatin1String("DRIVER NAME")) p.driverName = value;
        else if (key == QLatin1String("STATEMENTS") && value.toUpper() == QLatin1String("PER ROW")) p.perRow = true;
        else if (key == QLatin1String("STATEMENTS") && value.toUpper() == QLatin1String("SET")) p.perRow = false;
        else if (key == QLatin1String("STATEMENTS")) problem(number, QStringLiteral("STATEMENTS must be SET or PER ROW"));
        else problem(number, QStringLiteral("unknown key ") + key);
    }

    // QHash order is unspecified, so the problems of this pass come in no fixed order, after those
    // of the lines.
    for (auto it = sections.cbegin(); it != sections.cend(); ++it) {
        const Pending& p = it.value();
        AliasDefinition def;
        if (p.driver == QLatin1String("SQLITE")) {
            def.kind = AliasDefinition::Kind::Sqlite;
        } else if (p.driver == QLatin1String("ODBC")) {
            def.kind = AliasDefinition::Kind::Odbc;
        } else {
            problem(p.line, QStringLiteral("alias ") + it.key() + QStringLiteral(": DRIVER must be SQLITE or ODBC"));
            continue;
        }
        if (p.database.isEmpty()) {
            problem(p.line, QStringLiteral("alias ") + it.key() + QStringLiteral(": DATABASE is missing"));
            continue;
        }
        def.database = p.database;
        // With baseFolder /opt/tevra, data/lb.db becomes /opt/tevra/data/lb.db; ODBC names are
        // kept as written.
        if (def.kind == AliasDefinition::Kind::Sqlite && QDir::isRelativePath(def.database))
            def.database = QDir(baseFolder).absoluteFilePath(def.database);
        def.driverName = p.driverName;
        def.perRowStatements = p.perRow;
        result.insert(it.key(), def);
    }
    return result;
}

std::optional<AliasDefinition> resolveAlias(const QHash<QString, AliasDefinition>& aliases, const QString& alias,
                                            const QString& demoDatabase) {
    const auto it = aliases.constFind(alias.toUpper());
    if (it != aliases.cend()) return it.value();
    // A section named LB in the file wins over this demo fallback.
    if (alias.compare(QLatin1String("LB"), Qt::CaseInsensitive) == 0) {
        AliasDefinition def;
        def.kind = AliasDefinition::Kind::Sqlite;
        def.database = demoDatabase;
        return def;
    }
    return std::nullopt;
}

} // namespace store
