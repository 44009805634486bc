/*
 * Declares every command-line option in one static table and drives both parsing and the help text
 * from it. Each row gives an option's name, the kind of value it takes, the commands it belongs
 * to, and whether it is required or names a command. --out and --to each have two rows for
 * different commands. parseCommandLine scans the arguments and picks the command, preferring a
 * specific command over --batch. It then resolves each given option to the row for that command,
 * checks required options, and checks values in the order given. The first usage error found ends
 * parsing. programOptionsHelp builds the usage lines and the option list from the same rows.
 */
#include "engine/ProgramOptions.h"

#include "engine/TextLimits.h"

#include <QRegularExpression>

#include <utility>

namespace {

using C = ProgramCommand;
using V = OptionValue;

QList<ProgramOption> makeOptions() {
    // %1 is filled with the counted character limit of --comment or --reason.
    const QString tooLongNote = QStringLiteral("največ %1;\ndaljše besedilo je zavrnjeno (status 2)");
    // The table order matters. rowsNamed returns rows in this order, so the first --out and --to
    // rows, the report ones, are the rows parsing starts from. jobCommands and the help text also
    // follow this order.
    return {
        {.name = QStringLiteral("--batch"),
         .help = QStringLiteral("izdela eno poročilo brez okna (zagon in izdelava, kot PREPIS v oknu)"),
         .commands = {C::Report},
         .givesCommand = true,
         .anyCommand = true},
        {.name = QStringLiteral("--from"),
         .placeholder = QStringLiteral("DATUM"),
         .value = V::Date,
         .missing = QStringLiteral("datum"),
         .help = QStringLiteral("prvi dan obdobja (DATUM OD), npr. 2026-11-01"),
         .commands = {C::Report},
         .required = true},
        {.name = QStringLiteral("--to"),
         .placeholder = QStringLiteral("DATUM"),
         .value = V::Date,
         .missing = QStringLiteral("datum"),
         .help = QStringLiteral("zadnji dan obdobja (DATUM DO)"),
         .commands = {C::Report},
         .required = true},
        {.name = QStringLiteral("--out"),
         .placeholder = QStringLiteral("DATOTEKA"),
         .value = V::Text,
         .missing = QStringLiteral("ime datoteke"),
         .help = QStringLiteral("delovni zvezek poročila (.xlsx)"),
         .commands = {C::Report},
         .required = true},
        {.name = QStringLiteral("--activities"),
         .placeholder = QStringLiteral("ŠIFRE"),
         .value = V::Text,
         .missing = QStringLiteral("seznam šifer dejavnosti"),
         .help = QStringLiteral("šifre dejavnosti za poročilo, ločene z vejico (npr. L,U); brez\n"
                                "tega vse šifre, ki jih ponuja baza; W je v poročilu vedno"),
         .commands = {C::Report}},
        {.name = QStringLiteral("--unsectored"),
         .placeholder = QStringLiteral("continue|stop"),
         .value = V::Choice,
         .missing = QStringLiteral("continue ali stop"),
         .help = QStringLiteral("odgovor na vprašanje o strankah brez sektorja: continue (Da)\n"
                                "ali stop (Ne, Ne; privzeto)"),
         .commands = {C::Report},
         .choices = {QStringLiteral("continue"), QStringLiteral("stop")}},
        {.name = QStringLiteral("--take-over"),
         .help = QStringLiteral("prevzame izdelavo te baze, ki jo register izdelav kaže kot tekočo na\n"
                                "drugem računalniku (izdelavo tega računalnika, katere proces ne\n"
                                "teče več, prevzame brez vprašanja)"),
         .commands = {C::Report}},
        {.name = QStringLiteral("--revision"),
         .help = QStringLiteral("izdelava obdobja, katerega poročilo je bilo poslano, je njegov\n"
                                "popravek (register ju poveže); brez te možnosti je zavrnjena"),
         .commands = {C::Report}},
        {.name = QStringLiteral("--strict"),
         .help = QStringLiteral("poročilo, v katerem kontrole najdejo napake, konča s statusom 5\n"
                                "(delovni zvezek in zvezek ugotovitev sta vseeno zapisana)"),
         .commands = {C::Report, C::Check}},
        {.name = QStringLiteral("--no-checks"),
         .help = QStringLiteral("brez kontrol po poročilu"),
         .commands = {C::Report}},
        {.name = QStringLiteral("--per-row"),
         .help = QStringLiteral("stavki po vrsticah: en stavek na pozicijo in vrstico poročila\n"
                                "(isto poročilo; privzeto en stavek vsake vrste za skupino pozicij\n"
                                "ali vrstic; STATEMENTS=PER ROW v ALIASES.INI jih izbere tudi v oknu)"),
         .commands = {C::Report}},
        {.name = QStringLiteral("--runs"),
         .help = QStringLiteral("izpiše zadnje izdelave iz registra izdelav (številka, stanje,\n"
                                "obdobje, uporabnik, začetek, trajanje, vrstice, kdo in kdaj je\n"
                                "poročilo premaknil v njegovo stanje) in konča"),
         .commands = {C::Runs},
         .givesCommand = true},
        {.name = QStringLiteral("--last"),
         .placeholder = QStringLiteral("N"),
         .value = V::Count,
         .missing = QStringLiteral("število"),
         .help = QStringLiteral("koliko izdelav izpiše --runs (privzeto 20)"),
         .commands = {C::Runs}},
        {.name = QStringLiteral("--check"),
         .placeholder = QStringLiteral("N"),
         .value = V::ReportNumber,
         .missing = QStringLiteral("številka poročila"),
         .help = QStringLiteral("preveri obstoječe poročilo N brez nove izdelave in ga primerja s\n"
                                "--compare-with M (privzeto z zadnjim poslanim, sicer končanim\n"
                                "poročilom meseca pred N)"),
         .commands = {C::Check},
         .givesCommand = true},
        {.name = QStringLiteral("--compare-with"),
         .placeholder = QStringLiteral("M"),
         .value = V::ReportNumber,
         .missing = QStringLiteral("številka poročila"),
         .help = QStringLiteral("poročilo, s katerim --check primerja"),
         .commands = {C::Check}},
        {.name = QStringLiteral("--out"),
         .placeholder = QStringLiteral("DATOTEKA"),
         .value = V::Text,
         .missing = QStringLiteral("ime datoteke"),
         .help = QStringLiteral("s --check: zvezek ugotovitev, poimenovan po istih pravilih kot\n"
                                "delovni zvezek poročila, nikoli pa delovni zvezek ali TEVRA.TXT, ki\n"
                                "ju register izdelav hrani za kako poročilo"),
         .commands = {C::Check},
         .required = true},
        {.name = QStringLiteral("--include-unfinished"),
         .help = QStringLiteral("preveri tudi poročilo, katerega izdelava teče, se oddaja ali ni\n"
                                "uspela (sicer zavrnjeno); glava zvezka ugotovitev pove stanje"),
         .commands = {C::Check}},
        {.name = QStringLiteral("--confirm"),
         .placeholder = QStringLiteral("N"),
         .value = V::ReportNumber,
         .missing = QStringLiteral("številka poročila"),
         .help = QStringLiteral("potrdi opozorilo --finding končanega poročila N s komentarjem --comment"),
         .commands = {C::Confirm},
         .givesCommand = true},
        {.name = QStringLiteral("--finding"),
         .placeholder = QStringLiteral("OZNAKA"),
         .value = V::Text,
         .missing = QStringLiteral("oznaka ugotovitve"),
         .help = QStringLiteral("oznaka opozorila (stolpec Oznaka zvezka ugotovitev)"),
         .commands = {C::Confirm},
         .required = true},
        {.name = QStringLiteral("--comment"),
         .placeholder = QStringLiteral("BESEDILO"),
         .value = V::Note,
         .missing = QStringLiteral("besedilo"),
         .help = QStringLiteral("komentar potrditve, ") +
                 tooLongNote.arg(countedText(kConfirmationCommentLimit, kCharacterForms)),
         .commands = {C::Confirm},
         .required = true,
         .limit = kConfirmationCommentLimit},
        {.name = QStringLiteral("--approve"),
         .placeholder = QStringLiteral("N"),
         .value = V::ReportNumber,
         .missing = QStringLiteral("številka poročila"),
         .help = QStringLiteral("končano -> odobreno: brez napak, vsa opozorila potrjena; s\n"
                                "FourEyes=yes v tabeli TEVRA_SETTINGS le drug uporabnik kot tisti,\n"
                                "ki ga je izdelal"),
         .commands = {C::Approve},
         .givesCommand = true},
        {.name = QStringLiteral("--sent"),
         .placeholder = QStringLiteral("N"),
         .value = V::ReportNumber,
         .missing = QStringLiteral("številka poročila"),
         .help = QStringLiteral("odobreno -> poslano: zapiše SHA-256 delovnega zvezka in TEVRA.TXT,\n"
                                "ki ju je izdelava oddala in ju baza hrani (datoteke na mestu so\n"
                                "lahko medtem zamenjane); poslanega poročila program nikoli več ne\n"
                                "spremeni"),
         .commands = {C::Sent},
         .givesCommand = true},
        {.name = QStringLiteral("--void"),
         .placeholder = QStringLiteral("N"),
         .value = V::ReportNumber,
         .missing = QStringLiteral("številka poročila"),
         .help = QStringLiteral("končano, odobreno ali poslano -> razveljavljeno, z razlogom --reason"),
         .commands = {C::Void},
         .givesCommand = true},
        {.name = QStringLiteral("--reason"),
         .placeholder = QStringLiteral("BESEDILO"),
         .value = V::Note,
         .missing = QStringLiteral("besedilo"),
         .help = QStringLiteral("razlog razveljavitve, ") +
                 tooLongNote.arg(countedText(kVoidReasonLimit, kCharacterForms)),
         .commands = {C::Void},
         .required = true,
         .limit = kVoidReasonLimit},
        {.name = QStringLiteral("--files"),
         .placeholder = QStringLiteral("N"),
         .value = V::ReportNumber,
         .missing = QStringLiteral("številka poročila"),
         .help = QStringLiteral("zapiše datoteke, ki jih je izdelava poročila N oddala in jih baza\n"
                                "hrani (delovni zvezek, TEVRA.TXT, zvezek ugotovitev), z njihovimi\n"
                                "imeni v mapo --to; vsaka je pred tem preverjena s svojim SHA-256;\n"
                                "datoteke z istim imenom v mapi ne zamenja (nič ni zapisano)"),
         .commands = {C::Files},
         .givesCommand = true},
        {.name = QStringLiteral("--to"),
         .placeholder = QStringLiteral("MAPA"),
         .value = V::Text,
         .missing = QStringLiteral("mapa"),
         .help = QStringLiteral("mapa, v katero --files zapiše datoteke poročila"),
         .commands = {C::Files},
         .required = true},
        {.name = QStringLiteral("--help"),
         .help = QStringLiteral("izpiše to pomoč in konča"),
         .commands = {C::Help},
         .givesCommand = true,
         .shortName = QStringLiteral("-h")},
    };
}

/// The rows of an option's name (or short name), in table order.
QList<const ProgramOption*> rowsNamed(const QString& name) {
    QList<const ProgramOption*> rows;
    for (const ProgramOption& o : programOptions())
        if (o.name == name || (!o.shortName.isEmpty() && o.shortName == name)) rows.append(&o);
    return rows;
}

/// The row of an option's name that goes with `command`, or null.
const ProgramOption* rowFor(const QString& name, ProgramCommand command) {
    // For example, "--to" with the Files command skips the first --to row, which serves only
    // Report, and returns the folder row. --batch goes with any command.
    for (const ProgramOption* o : rowsNamed(name))
        if (o->commands.contains(command) || o->anyCommand) return o;
    return nullptr;
}

/// The option that gives `command` (--batch for the report run).
const ProgramOption* commandOption(ProgramCommand command) {
    for (const ProgramOption& o : programOptions())
        if (o.givesCommand && o.commands.first() == command) return &o;
    return nullptr;
}

/// The commands of jobs without a window, in the order of the table.
QList<ProgramCommand> jobCommands() {
    QList<ProgramCommand> commands;
    // This yields eight commands, from Report for --batch to Files for --files. Help is left out
    // because its usage line is written separately.
    for (const ProgramOption& o : programOptions())
        if (o.givesCommand && o.commands.first() != C::Help && !commands.contains(o.commands.first()))
            commands.append(o.commands.first());
    return commands;
}

/// "a", "a in b", "a, b in c".
QString listed(const QStringList& items) {
    // An empty list gives an empty string and one item gives the item alone. ["a","b","c"] gives
    // "a, b in c".
    if (items.size() <= 1) return items.join(QString());
    return QStringList(items.mid(0, items.size() - 1)).join(QStringLiteral(", ")) + QStringLiteral(" in ") +
           items.last();
}

QString withPlaceholder(const ProgramOption& o) {
    // For example, "--from DATUM", or just "--strict" for an option that takes no value.
    return o.placeholder.isEmpty() ? o.name : o.name + u' ' + o.placeholder;
}

/// The usage error of a value that is not of its kind; empty when it is.
QString valueProblem(const ProgramOption& o, const QString& value) {
    switch (o.value) {
    case V::None:
    case V::Text:
        return {};
    case V::Date:
        // strictDate insists on the exact LLLL-MM-DD form, so "2026-1-5" is refused even though it
        // is a real date.
        if (strictDate(value).isValid()) return {};
        return o.name + QStringLiteral(": to ni datum oblike LLLL-MM-DD: ") + value;
    case V::ReportNumber: {
        bool ok = false;
        const qint64 n = value.toLongLong(&ok);
        // Zero and negative numbers are refused, as is any text that is not a whole number, such
        // as "7a".
        if (ok && n >= 1) return {};
        return o.name + QStringLiteral(": to ni številka poročila: ") + value;
    }
    case V::Count: {
        bool ok = false;
        const int n = value.toInt(&ok);
        if (ok && n >= 1) return {};
        return o.name + QStringLiteral(": število mora biti pozitivno");
    }
    case V::Choice:
        // The match is exact and case-sensitive, so "Stop" is refused.
        if (o.choices.contains(value)) return {};
        return o.name + QStringLiteral(" sprejme le ") + o.choices.join(QStringLiteral(" ali "));
    case V::Note:
        if (const QString tooLong = lengthProblem(value, o.limit); !tooLong.isEmpty())
            return o.name + QStringLiteral(": besedilo je predolgo: ") + tooLong;
        return {};
    }
    // This is reached only for a value outside the enumerators handled above.
    return {};
}

/// An option that was given, with its value.
struct Given {
    QString name;
    QString value;
    // This points into the static option table, so it stays valid for the life of the program.
    const ProgramOption* row; ///< its first row (the one that gives a command, where one does)
};

/// Appends `first` and `words` to `text` in lines of at most 100 characters, continued with `indent`.
void wrapInto(QString& text, const QString& first, const QStringList& words, const QString& indent) {
    constexpr int width = 100;
    QString line = first;
    for (const QString& w : words) {
        // The line is broken only when it holds more than the indent. A word longer than the width
        // therefore sits alone on a line rather than leaving an empty one. "  tevra" is shorter
        // than the eight-space indent, so the first word always joins it.
        if (line.size() + 1 + w.size() > width && line.size() > indent.size()) {
            text += line + u'\n';
            line = indent + w;
        } else {
            line += u' ' + w;
        }
    }
    text += line + u'\n';
}

} // namespace

const QList<ProgramOption>& programOptions() {
    // The table is built on the first call and then shared. Pointers to its rows stay valid
    // afterwards.
    static const QList<ProgramOption> options = makeOptions();
    return options;
}

QDate strictDate(const QString& text) {
    static const QRegularExpression form(QStringLiteral(R"(^\d{4}-\d{2}-\d{2}$)"));
    if (!form.match(text).hasMatch()) return {};
    // An impossible date in the right form, such as 2026-02-30, gives an invalid QDate here.
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
}

CommandLine parseCommandLine(const QStringList& arguments) {
    CommandLine line;
    QList<Given> given;
    bool help = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        const QList<const ProgramOption*> rows = rowsNamed(a);
        if (rows.isEmpty()) {
            // Only the first unknown option is reported. An argument with a single dash, such as
            // "-x", does not start with "--" and becomes a positional argument, while "-h" matches
            // by its short name.
            if (a.startsWith(QLatin1String("--")) && line.error.isEmpty())
                line.error = QStringLiteral("neznana možnost ") + a;
            else if (!a.startsWith(QLatin1String("--")))
                line.positional.append(a);
            continue;
        }
        const ProgramOption* row = rows.first();
        // --help anywhere wins over everything else, and any error found so far is cleared below.
        if (row->commands.first() == C::Help && row->givesCommand) {
            help = true;
            continue;
        }
        QString value;
        if (row->value != V::None) {
            // A value option at the end has nothing to take. Its missing value becomes the error
            // unless one is already set.
            if (i + 1 >= arguments.size()) {
                if (line.error.isEmpty()) line.error = row->name + QStringLiteral(": manjka ") + row->missing;
                continue;
            }
            // The next argument is taken as the value whatever it is, so in "--out --strict" the
            // file name is "--strict".
            value = arguments[++i];
        }
        given.append({row->name, value, row});
    }
    if (help) {
        line.command = C::Help;
        line.error.clear();
        return line;
    }
    if (given.isEmpty() && line.error.isEmpty()) return line; // the window
    if (!line.error.isEmpty()) {
        // With an error the command is Report, not the window, so runsHeadless is true and the
        // error is reported without a window.
        line.command = C::Report;
        return line;
    }

    // The command: the one option that names it; --batch yields to any other.
    QList<const Given*> commandGivers;
    for (const Given& g : given)
        if (g.row->givesCommand) commandGivers.append(&g);
    if (commandGivers.size() > 1)
        commandGivers.removeIf([](const Given* g) { return g->row->anyCommand; });
    line.command = commandGivers.isEmpty() ? C::Report : commandGivers.first()->row->commands.first();
    if (commandGivers.size() > 1) {
        // Only the first two remaining command options are named in the error.
        line.error = commandGivers[0]->name == commandGivers[1]->name
                         ? commandGivers[0]->name + QStringLiteral(" je podan dvakrat")
                         : commandGivers[0]->name + QStringLiteral(" in ") + commandGivers[1]->name +
                               QStringLiteral(" ne gresta skupaj");
        return line;
    }
    // Up to three positional arguments are allowed: alias, user and password.
    if (line.positional.size() > 3) {
        line.error = QStringLiteral("preveč argumentov");
        return line;
    }

    // Every option must go with the command; the values are those of the row that does.
    QList<std::pair<const ProgramOption*, QString>> checked;
    for (const Given& g : given) {
        // The row is resolved again for the chosen command, so --out after --check gets the
        // findings-workbook row.
        const ProgramOption* row = rowFor(g.name, line.command);
        if (!row) {
            QStringList commands;
            for (const ProgramOption* r : rowsNamed(g.name))
                for (C c : r->commands)
                    if (const ProgramOption* o = commandOption(c); o && !commands.contains(o->name))
                        commands.append(o->name);
            // For example, --strict with --files gives "--strict velja le za --batch in --check".
            line.error = g.name + QStringLiteral(" velja le za ") + listed(commands);
            return line;
        }
        line.values.insert(g.name, g.value);
        checked.append({row, g.value});
    }
    // What the command needs, then the values in the order given.
    QStringList missing;
    for (const ProgramOption& o : programOptions()) {
        if (!o.required || !o.commands.contains(line.command)) continue;
        // A required value of spaces alone, such as --comment "   ", counts as missing.
        if (line.value(o.name).trimmed().isEmpty()) missing.append(withPlaceholder(o));
    }
    if (!missing.isEmpty()) {
        line.error = commandOption(line.command)->name + QStringLiteral(" potrebuje ") + listed(missing);
        return line;
    }
    // Values are checked only after every required option is present, and in the order the options
    // were given. The first bad value is the error.
    for (const auto& [row, value] : checked) {
        if (const QString problem = valueProblem(*row, value); !problem.isEmpty()) {
            line.error = problem;
            return line;
        }
    }
    return line;
}

bool runsHeadless(const QStringList& arguments) {
    // The full parse runs, so --help and any usage error also count as running without a window.
    return parseCommandLine(arguments).command != ProgramCommand::Window;
}

QString programOptionsHelp() {
    const QString login = QStringLiteral("[ALIAS [UPORABNIK [GESLO]]]");
    QString text = QStringLiteral("Uporaba:\n");
    text += QStringLiteral("  tevra %1          (odpre glavno okno)\n").arg(login);
    for (C command : jobCommands()) {
        const ProgramOption* giver = commandOption(command);
        if (!giver) continue;
        QStringList words{withPlaceholder(*giver)};
        for (const ProgramOption& o : programOptions())
            if (&o != giver && o.commands.first() != C::Help && o.required && o.commands.contains(command))
                words.append(withPlaceholder(o));
        for (const ProgramOption& o : programOptions())
            if (&o != giver && !o.givesCommand && !o.required && o.commands.contains(command))
                words.append(u'[' + withPlaceholder(o) + u']');
        words.append(login);
        wrapInto(text, QStringLiteral("  tevra"), words, QStringLiteral("        "));
    }
    text += QStringLiteral("  tevra --help\n\nMožnosti:\n");
    // Option heads start the help in column 23. "  --include-unfinished" is 22 characters and is
    // padded to fit, while a longer head such as "  --unsectored continue|stop" puts its help on
    // the next line.
    const QString indent(23, u' ');
    for (const ProgramOption& o : programOptions()) {
        QString head = QStringLiteral("  ") + withPlaceholder(o);
        if (!o.shortName.isEmpty()) head += QStringLiteral(", ") + o.shortName;
        const QStringList lines = o.help.split(u'\n');
        if (head.size() < indent.size()) {
            text += head.leftJustified(indent.size()) + lines.first() + u'\n';
        } else {
            text += head + u'\n' + indent + lines.first() + u'\n';
        }
        // Each further line of an option's help, split at its newlines, is indented to the same
        // column.
        for (qsizetype i = 1; i < lines.size(); ++i) text += indent + lines[i] + u'\n';
    }
    text += QStringLiteral("  ALIAS UPORABNIK GESLO  vzdevek baze in prijava, kot za okno\n");
    return text;
}
