#include "engine/BatchMode.h"

#include "base/CountedText.h"
#include "base/platform/Platform.h"
#include "engine/Engine.h"
#include "run/ConfigFiles.h"
#include "run/MonthEnd.h"
#include "run/PrintableText.h"
#include "store/RunRegister.h"

#include <atomic>
#include <cstdio>
#include <functional>
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTextStream>

namespace {

/// The operator of a batch run: messages on standard error, progress on a terminal, answers from the options.
class BatchOperator : public Operator {
public:
    explicit BatchOperator(QList<bool> answers) : answers_(std::move(answers)), terminal_(platform::isTerminal(stderr)) {}

    void showMessage(const QString& text) override {
        clearProgress();
        QString t = text;
        t.replace(QChar(13), QChar(10));
        err() << printableText(t, true) << Qt::endl;
    }

    bool askYesNo(const QString& text) override {
        const bool answer = answers_.isEmpty() ? false : answers_.takeFirst();
        showMessage(text + QStringLiteral(" -> ") + (answer ? QStringLiteral("Da") : QStringLiteral("Ne")));
        return answer;
    }
    void setProgressText(const QString& text) override {
        if (!terminal_) return;
        // A terminal is written a few times a second: the steps set their text several times per row.
        pending_ = text;
        if (!shownAt_.isValid() || shownAt_.elapsed() >= kProgressIntervalMs) showPending();
    }
    void processEvents() override {}
    void requestTermination() override { terminate_ = true; }
    void showFailedStatement(const QString&) override {}

    void clearProgress() {
        if (progressShown_) err() << QStringLiteral("\r\x1b[K") << Qt::flush;
        progressShown_ = false;
        pending_.clear();
    }

    /// Shows the last progress text if it was held back (the end of a step stays readable).
    void showPending() {
        if (pending_.isNull()) return;
        err() << '\r' << pending_ << QStringLiteral("\x1b[K") << Qt::flush;
        pending_ = QString();
        progressShown_ = true;
        shownAt_.start();
    }

private:
    static QTextStream& err() {
        static QTextStream stream(stderr);
        return stream;
    }
    QList<bool> answers_;
    bool terminal_;
    static constexpr qint64 kProgressIntervalMs = 200;
    bool progressShown_ = false;
    bool terminate_ = false;
    QString pending_;      ///< the progress text not yet on the terminal (null when shown)
    QElapsedTimer shownAt_; ///< when a progress text was last written
};

QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

int usageError(const QString& message) {
    QTextStream(stderr) << message << Qt::endl << QStringLiteral("Pomoč: tevra --help") << Qt::endl;
    return 2;
}

/// A date written exactly as YYYY-MM-DD; invalid for anything else (trailing characters, other forms).
QDate strictDate(const QString& text) {
    static const QRegularExpression form(QStringLiteral(R"(^\d{4}-\d{2}-\d{2}$)"));
    if (!form.match(text).hasMatch()) return {};
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
}

QString durationText(const store::RunRecord& run) {
    if (!run.started.isValid() || !run.ended.isValid()) return QStringLiteral("-");
    const qint64 s = std::max<qint64>(0, run.started.secsTo(run.ended));
    return QStringLiteral("%1:%2:%3").arg(s / 3600).arg(s / 60 % 60, 2, 10, QChar(u'0')).arg(s % 60, 2, 10, QChar(u'0'));
}

QString countText(qint64 n) { return n < 0 ? QStringLiteral("-") : QString::number(n); }

/// The stop request of the engine whose run the signals stop (null while none runs).
std::atomic<StopRequest*> stopOnSignal{nullptr};

void onStopSignal(platform::StopRequest request) noexcept {
    if (StopRequest* stop = stopOnSignal.load()) stop->requestBySignal(platform::stopSignalNumber(request));
}

/// SIGTERM, SIGINT and SIGHUP (on Windows the console's Ctrl+C, Ctrl+Break and close) ask the
/// engine's run to stop at its next safe point for as long as this object lives; a second one ends
/// the process as usual.
class StopSignals {
public:
    explicit StopSignals(StopRequest& stop) {
        stopOnSignal = &stop;
        platform::watchStopRequests(onStopSignal);
    }
    ~StopSignals() {
        platform::stopHandled(); // a closing console waits for the run to have stopped
        platform::unwatchStopRequests();
        stopOnSignal = nullptr;
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
};

/// The last runs of the register, newest first, as a table on standard output.
int listRuns(Engine& engine, int limit) {
    QList<store::RunRecord> runs;
    try {
        store::RunRegister reg(engine.database());
        store::ensureRunRegister(engine.database());
        runs = reg.list(limit);
    } catch (const std::exception& e) {
        QTextStream(stderr) << QString::fromStdString(e.what()) << Qt::endl;
        return 1;
    }
    out() << QStringLiteral("%1  %2  %3  %4  %5  %6  %7  %8\n")
                 .arg(QStringLiteral("Number"), 8)
                 .arg(QStringLiteral("State"), -10)
                 .arg(QStringLiteral("Period"), -23)
                 .arg(QStringLiteral("User"), -20)
                 .arg(QStringLiteral("Start"), -19)
                 .arg(QStringLiteral("Duration"), 8)
                 .arg(QStringLiteral("Rows (detail/report)"), -20)
                 .arg(QStringLiteral("Moved by"));
    for (const store::RunRecord& r : std::as_const(runs)) {
        out() << QStringLiteral("%1  %2  %3  %4  %5  %6  %7  %8\n")
                     .arg(r.number, 8)
                     .arg(printableText(r.state), -10)
                     .arg(r.periodFrom.toString(Qt::ISODate) + QStringLiteral(" - ") +
                              r.periodTo.toString(Qt::ISODate),
                          -23)
                     .arg(printableText(r.user + u'@' + r.host).left(20), -20)
                     .arg(r.started.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), -19)
                     .arg(durationText(r), 8)
                     .arg(countText(r.detailRows) + u'/' + countText(r.reportRows), -20)
                     .arg(printableText(r.movedBy()) + QStringLiteral(" ") +
                          r.movedAt().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        if (r.revises > 0) out() << QStringLiteral("          revises report %1\n").arg(r.revises);
        if (r.state == store::runstate::voided())
            out() << QStringLiteral("          void: %1\n").arg(printableText(r.voidReason));
        if (r.state == store::runstate::sent())
            out() << QStringLiteral("          sent (SHA-256 of the workbook and TEVRA.TXT): %1\n")
                         .arg(printableText(r.sentHashes));
        if (r.state == store::runstate::delivering())
            out() << QStringLiteral("          outputs (SHA-256): %1\n").arg(printableText(r.outputHashes));
    }
    out().flush();
    return 0;
}

/// Exit status of a report whose checks found errors under --strict.
constexpr int kStatusCheckErrors = 5;

/// The checks' summary on standard error, the findings workbook on standard output; the exit
/// status the checks ask for (0, kStatusCheckErrors under --strict, 1 when they could not run).
int reportChecks(const ChecksOutcome& checks, bool strict) {
    QTextStream err(stderr);
    if (!checks.result) return strict && !checks.failure.isEmpty() ? 1 : 0; // none for an empty report
    const ReportCheckResult& r = *checks.result;
    err << QStringLiteral("Kontrole poročila %1: %2, %3")
               .arg(r.identity.idPor)
               .arg(countedText(r.errors(), count_forms::errors), countedText(r.warnings(), count_forms::warnings));
    if (r.comparison)
        err << QStringLiteral("; primerjava s poročilom %1: %2")
                   .arg(r.comparison->other)
                   .arg(countedText(r.rowsCompared(), count_forms::rows));
    else
        err << QStringLiteral(" (ni dokončanega poročila prejšnjega meseca za primerjavo)");
    err << Qt::endl;
    if (!checks.workbook.isEmpty()) out() << QStringLiteral("Checks workbook: ") << checks.workbook << Qt::endl;
    if (strict && !checks.failure.isEmpty()) return 1;
    return strict && r.errors() > 0 ? kStatusCheckErrors : 0;
}

} // namespace

QString batchUsage() {
    return QStringLiteral(
        "Uporaba: tevra --batch --from LLLL-MM-DD --to LLLL-MM-DD --out DATOTEKA [--activities ŠIFRE]\n"
        "               [--unsectored continue|stop] [--take-over] [--strict] [--no-checks] [--per-row]\n"
        "               [--revision] [ALIAS [UPORABNIK [GESLO]]]\n"
        "         tevra --runs [--last N] [ALIAS [UPORABNIK [GESLO]]]\n"
        "         tevra --check N [--compare-with M] --out DATOTEKA [--strict] [--include-unfinished]\n"
        "               [ALIAS [UPORABNIK [GESLO]]]\n"
        "         tevra --confirm N --finding OZNAKA --comment BESEDILO [ALIAS [UPORABNIK [GESLO]]]\n"
        "         tevra --approve N | --sent N | --void N --reason BESEDILO [ALIAS [UPORABNIK [GESLO]]]\n"
        "         tevra --files N --to MAPA [ALIAS [UPORABNIK [GESLO]]]\n"
        "         tevra [ALIAS [UPORABNIK [GESLO]]]          (odpre glavno okno)\n"
        "\n"
        "Izvede zagon in izdelavo enega poročila brez okna.\n"
        "  --from DATUM         prvi dan obdobja (DATUM OD), npr. 2026-11-01\n"
        "  --to DATUM           zadnji dan obdobja (DATUM DO)\n"
        "  --out DATOTEKA       delovni zvezek poročila (.xlsx)\n"
        "  --activities ŠIFRE   šifre dejavnosti za poročilo, ločene z vejico (npr. L,U); brez\n"
        "                       tega vse šifre, ki jih ponuja baza; W je v poročilu vedno\n"
        "  --unsectored ODGOVOR odgovor na vprašanje o strankah brez sektorja: continue (Da)\n"
        "                       ali stop (Ne, Ne; privzeto)\n"
        "  --take-over          prevzame izdelavo te baze, ki jo register izdelav kaže kot tekočo na\n"
        "                       drugem računalniku (izdelavo tega računalnika, katere proces ne\n"
        "                       teče več, prevzame brez vprašanja)\n"
        "  --revision           izdelava obdobja, katerega poročilo je bilo poslano, je njegov\n"
        "                       popravek (register ju poveže); brez te možnosti je zavrnjena\n"
        "  --runs               izpiše zadnje izdelave iz registra izdelav (številka, stanje,\n"
        "                       obdobje, uporabnik, začetek, trajanje, vrstice, kdo in kdaj je\n"
        "                       poročilo premaknil v njegovo stanje) in konča; --last N: koliko (20)\n"
        "  --strict             poročilo, v katerem kontrole najdejo napake, konča s statusom 5\n"
        "                       (delovni zvezek in zvezek ugotovitev sta vseeno zapisana)\n"
        "  --no-checks          brez kontrol po poročilu\n"
        "  --per-row            stavki po vrsticah: en stavek na pozicijo in vrstico poročila\n"
        "                       (isto poročilo; privzeto en stavek vsake vrste za skupino pozicij\n"
        "                       ali vrstic; STATEMENTS=PER ROW v ALIASES.INI jih izbere tudi v oknu)\n"
        "  --check N            preveri obstoječe poročilo N brez nove izdelave in ga primerja s\n"
        "                       --compare-with M (privzeto z zadnjim poslanim, sicer končanim\n"
        "                       poročilom meseca pred N); --out poimenuje zvezek ugotovitev po istih\n"
        "                       pravilih kot delovni zvezek poročila, nikoli pa delovnega zvezka\n"
        "                       ali TEVRA.TXT, ki ju register izdelav hrani za kako poročilo\n"
        "  --include-unfinished preveri tudi poročilo, katerega izdelava teče, se oddaja ali ni\n"
        "                       uspela (sicer zavrnjeno); glava zvezka ugotovitev pove stanje\n"
        "  --confirm N          potrdi opozorilo --finding OZNAKA (stolpec Oznaka zvezka\n"
        "                       ugotovitev) končanega poročila N s komentarjem --comment BESEDILO\n"
        "  --approve N          končano -> odobreno: brez napak, vsa opozorila potrjena; s\n"
        "                       FourEyes=yes v ODOBRITEV.INI le drug uporabnik kot tisti, ki ga je\n"
        "                       izdelal\n"
        "  --sent N             odobreno -> poslano: zapiše SHA-256 delovnega zvezka in TEVRA.TXT,\n"
        "                       ki ju je izdelava oddala in ju baza hrani (datoteke na mestu so\n"
        "                       lahko medtem zamenjane); poslanega poročila program nikoli več ne\n"
        "                       spremeni\n"
        "  --void N             končano, odobreno ali poslano -> razveljavljeno, z --reason BESEDILO\n"
        "  --files N --to MAPA  zapiše datoteke, ki jih je izdelava poročila N oddala in jih baza\n"
        "                       hrani (delovni zvezek, TEVRA.TXT, zvezek ugotovitev), z njihovimi\n"
        "                       imeni v MAPO; vsaka je pred tem preverjena s svojim SHA-256;\n"
        "                       datoteke z istim imenom v mapi ne zamenja (nič ni zapisano)\n"
        "                       (vseh pet konča s statusom 0, ko je storjeno, 1 ob zavrnitvi)\n"
        "  ALIAS UPORABNIK GESLO vzdevek baze in prijava, kot za okno\n"
        "\n"
        "Po vsakem poročilu tečejo kontrole, zapišejo DATOTEKA_checks.xlsx poleg delovnega zvezka in\n"
        "izpišejo povzetek (napake, opozorila, primerjane vrstice) na standardni izhod za napake.\n"
        "Za obdobje, ki ni en cel koledarski mesec, je v prihodnosti ali katerega mesec se še ni\n"
        "končal, izpiše opozorilo in izdelava teče naprej.\n"
        "\n"
        "Sporočila gredo na standardni izhod za napake; na terminalu se napredek kaže sproti.\n"
        "Datumi so natanko oblike LLLL-MM-DD. Izhodna pot se preveri pred vsakim delom z bazo:\n"
        "njena mapa mora obstajati in biti zapisljiva, pot pa ne sme imenovati mape ali datoteke,\n"
        "ki jo uporablja program sam (baza lokalnega vzdevka, TEVRA.TXT, sledi in nastavitve).\n"
        "Delovni zvezek, TEVRA.TXT in DATOTEKA_checks.xlsx se postavijo na mesto skupaj ali pa\n"
        "nobeden, in izdelava je končana natanko takrat, ko so.\n"
        "SIGTERM, SIGINT ali SIGHUP ustavijo izdelavo na naslednjem varnem mestu: prejšnji izhodi\n"
        "ostanejo, register zapiše izdelavo kot neuspelo z imenom signala, status je 128 + signal.\n"
        "Izhodni status: 0 delovni zvezek zapisan; 1 vsaka druga napaka (z neuspelim stavkom), tudi\n"
        "ko teče druga izdelava iste baze (sporočilo pove, kdo jo izvaja in od kdaj), vrstica\n"
        "poročila, ki je baza ne sprejme, neuspelo iskanje, znesek, ki ga izhodi ne morejo hraniti,\n"
        "ali številka poročila v IDPOR, ki ni celo število;\n"
        "2 neuspelo preverjanje vnosa ali napačna uporaba (tudi neprimerna izhodna pot; številka\n"
        "poročila ni porabljena); 3 ni podatkov za obdobje; 4 ustavljeno pri vprašanju o strankah\n"
        "brez sektorja; 5 z --strict: kontrole so našle napake v poročilu.\n");
}

namespace {

/// --check N [--compare-with M]: start-up, then the checks of an existing report.
int runChecksOnly(const QString& checkText, const QString& compareText, const QString& output, bool strict,
                  bool includeUnfinished, const QStringList& positional, const QString& programFilePath) {
    bool ok = false;
    const qint64 idPor = checkText.toLongLong(&ok);
    if (!ok || idPor < 1) return usageError(QStringLiteral("--check: to ni številka poročila: ") + checkText);
    std::optional<qint64> compareWith;
    if (!compareText.isEmpty()) {
        const qint64 other = compareText.toLongLong(&ok);
        if (!ok || other < 1) return usageError(QStringLiteral("--compare-with: to ni številka poročila: ") + compareText);
        compareWith = other;
    }
    if (output.isEmpty()) return usageError(QStringLiteral("--check potrebuje --out DATOTEKA za zvezek ugotovitev"));
    BatchOperator op({});
    Engine engine(op, programFolder(programFilePath));
    const StartUpResult start = engine.startUp(positional, QDate::currentDate());
    if (!start.connected || !start.completed) return 1;
    if (const auto problem = engine.checksOutputProblem(output)) {
        op.clearProgress();
        return usageError(QStringLiteral("--out: ") + output + QStringLiteral(": ") + *problem);
    }
    const ChecksOutcome checks = engine.checkReport(idPor, compareWith, output, includeUnfinished);
    op.clearProgress();
    if (!checks.result || !checks.failure.isEmpty()) return 1;
    return reportChecks(checks, strict);
}

/// --confirm, --approve, --sent, --void: start-up, then the one change; 0 done, 1 refused or failed.
int changeReport(const QString& option, const QString& numberText,
                 const std::function<ReportChange(Engine&, qint64)>& change, const QStringList& positional,
                 const QString& programFilePath) {
    bool ok = false;
    const qint64 report = numberText.toLongLong(&ok);
    if (!ok || report < 1) return usageError(option + QStringLiteral(": not a report number: ") + numberText);
    BatchOperator op({});
    Engine engine(op, programFolder(programFilePath));
    const StartUpResult start = engine.startUp(positional, QDate::currentDate());
    if (!start.connected || !start.completed) return 1;
    const ReportChange result = change(engine, report);
    op.showMessage(result.message);
    return result.done ? 0 : 1;
}

/// --files N --to FOLDER: start-up, then the files report N delivered written into FOLDER; 0
/// written, 1 refused or failed.
int writeReportFiles(const QString& numberText, const QString& folder, const QStringList& positional,
                     const QString& programFilePath) {
    bool ok = false;
    const qint64 report = numberText.toLongLong(&ok);
    if (!ok || report < 1) return usageError(QStringLiteral("--files: to ni številka poročila: ") + numberText);
    if (folder.isEmpty()) return usageError(QStringLiteral("--files potrebuje --to MAPA"));
    return changeReport(
        QStringLiteral("--files"), numberText, [&](Engine& e, qint64 n) { return e.writeReportFiles(n, folder); },
        positional, programFilePath);
}

} // namespace

int runBatch(const QStringList& arguments, const QString& programFilePath) {
    QString from, to, output, activities, unsectored = QStringLiteral("stop"), checkText, compareText;
    bool haveActivities = false, strict = false, noChecks = false, perRow = false, checkMode = false, includeUnfinished = false;
    bool takeOver = false, revision = false;
    bool runs = false;
    QString changeOption, changeNumber, findingId, comment, reason, filesNumber;
    bool haveFinding = false, haveComment = false, haveReason = false;
    QString last = QStringLiteral("20");
    QStringList positional;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        auto value = [&](QString* target) {
            if (i + 1 >= arguments.size()) return false;
            *target = arguments[++i];
            return true;
        };
        if (a == QLatin1String("--batch")) continue;
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            out() << batchUsage();
            out().flush();
            return 0;
        }
        if (a == QLatin1String("--from")) {
            if (!value(&from)) return usageError(QStringLiteral("--from: manjka datum"));
        } else if (a == QLatin1String("--to")) {
            if (!value(&to)) return usageError(QStringLiteral("--to: manjka datum"));
        } else if (a == QLatin1String("--out")) {
            if (!value(&output)) return usageError(QStringLiteral("--out: manjka ime datoteke"));
        } else if (a == QLatin1String("--activities")) {
            if (!value(&activities)) return usageError(QStringLiteral("--activities: manjka seznam šifer dejavnosti"));
            haveActivities = true;
        } else if (a == QLatin1String("--unsectored")) {
            if (!value(&unsectored)) return usageError(QStringLiteral("--unsectored: manjka continue ali stop"));
        } else if (a == QLatin1String("--take-over")) {
            takeOver = true;
        } else if (a == QLatin1String("--revision")) {
            revision = true;
        } else if (a == QLatin1String("--confirm") || a == QLatin1String("--approve") ||
                   a == QLatin1String("--sent") || a == QLatin1String("--void")) {
            if (!changeOption.isEmpty())
                return usageError(changeOption + QStringLiteral(" and ") + a + QStringLiteral(" go apart"));
            changeOption = a;
            if (!value(&changeNumber)) return usageError(a + QStringLiteral(" needs a report number"));
        } else if (a == QLatin1String("--finding")) {
            if (!value(&findingId)) return usageError(QStringLiteral("--finding: manjka oznaka ugotovitve"));
            haveFinding = true;
        } else if (a == QLatin1String("--comment")) {
            if (!value(&comment)) return usageError(QStringLiteral("--comment: manjka besedilo"));
            haveComment = true;
        } else if (a == QLatin1String("--reason")) {
            if (!value(&reason)) return usageError(QStringLiteral("--reason: manjka besedilo"));
            haveReason = true;
        } else if (a == QLatin1String("--files")) {
            if (!value(&filesNumber)) return usageError(QStringLiteral("--files: manjka številka poročila"));
        } else if (a == QLatin1String("--runs")) {
            runs = true;
        } else if (a == QLatin1String("--last")) {
            if (!value(&last)) return usageError(QStringLiteral("--last: manjka število"));
        } else if (a == QLatin1String("--strict")) {
            strict = true;
        } else if (a == QLatin1String("--include-unfinished")) {
            includeUnfinished = true;
        } else if (a == QLatin1String("--per-row")) {
            perRow = true;
        } else if (a == QLatin1String("--no-checks")) {
            noChecks = true;
        } else if (a == QLatin1String("--check")) {
            if (!value(&checkText)) return usageError(QStringLiteral("--check: manjka številka poročila"));
            checkMode = true;
        } else if (a == QLatin1String("--compare-with")) {
            if (!value(&compareText)) return usageError(QStringLiteral("--compare-with: manjka številka poročila"));
        } else if (a.startsWith(QLatin1String("--"))) {
            return usageError(QStringLiteral("neznana možnost ") + a);
        } else {
            positional.append(a);
        }
    }
    if (positional.size() > 3) return usageError(QStringLiteral("preveč argumentov"));
    if (!filesNumber.isNull()) return writeReportFiles(filesNumber, to, positional, programFilePath);
    if ((haveFinding || haveComment) && changeOption != QLatin1String("--confirm"))
        return usageError(QStringLiteral("--finding in --comment veljata le skupaj s --confirm"));
    if (haveReason && changeOption != QLatin1String("--void"))
        return usageError(QStringLiteral("--reason velja le skupaj s --void"));
    if (changeOption == QLatin1String("--confirm")) {
        if (!haveFinding || comment.trimmed().isEmpty())
            return usageError(QStringLiteral("--confirm potrebuje --finding OZNAKA in --comment BESEDILO"));
        return changeReport(
            changeOption, changeNumber,
            [&](Engine& e, qint64 n) { return e.confirmFinding(n, findingId, comment); }, positional,
            programFilePath);
    }
    if (changeOption == QLatin1String("--void")) {
        if (reason.trimmed().isEmpty()) return usageError(QStringLiteral("--void potrebuje --reason BESEDILO"));
        return changeReport(
            changeOption, changeNumber, [&](Engine& e, qint64 n) { return e.voidReport(n, reason); },
            positional, programFilePath);
    }
    if (changeOption == QLatin1String("--approve"))
        return changeReport(
            changeOption, changeNumber, [](Engine& e, qint64 n) { return e.approveReport(n); }, positional,
            programFilePath);
    if (changeOption == QLatin1String("--sent"))
        return changeReport(
            changeOption, changeNumber, [](Engine& e, qint64 n) { return e.markSent(n); }, positional,
            programFilePath);
    if (runs) {
        bool ok = false;
        const int limit = last.toInt(&ok);
        if (!ok || limit <= 0) return usageError(QStringLiteral("--last: število mora biti pozitivno"));
        BatchOperator op({});
        Engine engine(op, programFolder(programFilePath));
        const StartUpResult start = engine.startUp(positional, QDate::currentDate());
        if (!start.connected || !start.completed) return 1;
        return listRuns(engine, limit);
    }
    if (checkMode)
        return runChecksOnly(checkText, compareText, output, strict, includeUnfinished, positional, programFilePath);
    if (!compareText.isEmpty()) return usageError(QStringLiteral("--compare-with velja le skupaj s --check"));
    if (includeUnfinished) return usageError(QStringLiteral("--include-unfinished velja le skupaj s --check"));
    if (from.isEmpty() || to.isEmpty() || output.isEmpty())
        return usageError(QStringLiteral("--from, --to in --out so obvezni"));
    const QDate fromDate = strictDate(from);
    const QDate toDate = strictDate(to);
    if (!fromDate.isValid()) return usageError(QStringLiteral("--from: to ni datum oblike LLLL-MM-DD: ") + from);
    if (!toDate.isValid()) return usageError(QStringLiteral("--to: to ni datum oblike LLLL-MM-DD: ") + to);
    if (unsectored != QLatin1String("continue") && unsectored != QLatin1String("stop"))
        return usageError(QStringLiteral("--unsectored sprejme le continue ali stop"));

    BatchOperator op(unsectored == QLatin1String("continue") ? QList<bool>{true} : QList<bool>{false, false});
    Engine engine(op, programFolder(programFilePath));
    const StopSignals stopSignals(engine.stopRequest());
    const StartUpResult start = engine.startUp(positional, QDate::currentDate());
    if (!start.connected || !start.completed) return 1;

    RunInput input;
    input.from = fromDate;
    input.to = toDate;
    input.outputPath = output;
    input.takeOver = takeOver;
    input.revision = revision;
    for (const QString& notice : periodNotices(fromDate, toDate, QDate::currentDate()))
        op.showMessage(QStringLiteral("Opozorilo: ") + notice);

    const QStringList& codes = engine.state().activityCodes;
    QStringList wanted;
    if (haveActivities) {
        for (const QString& c : activities.split(u',', Qt::SkipEmptyParts)) wanted.append(c.trimmed());
        for (const QString& c : std::as_const(wanted)) {
            if (c != QLatin1String("W") && !codes.mid(0, 5).contains(c))
                return usageError(QStringLiteral("--activities: baza ne pozna dejavnosti ") + c);
        }
    }
    for (int i = 0; i < 5; ++i) input.ticked.append(i < codes.size() && (!haveActivities || wanted.contains(codes[i])));

    input.runChecks = !noChecks;
    input.perRowStatements = perRow;
    const RunResult result = engine.runReport(input, false);
    op.clearProgress();
    if (result.status == RunStatus::Failed && !result.unshown.isEmpty())
        QTextStream(stderr) << printableText(result.unshown, true) << Qt::endl;
    if (result.status == RunStatus::Stopped && engine.stopRequest().signalNumber() != 0)
        return 128 + engine.stopRequest().signalNumber();
    if (result.status == RunStatus::Written) {
        out() << QStringLiteral("Workbook: ") << result.run->workbook << Qt::endl;
        out() << QStringLiteral("Trace file: ") << result.run->traceFile() << Qt::endl;
        out() << QStringLiteral("Report number: ") << result.run->number << Qt::endl;
        if (!noChecks) return reportChecks(engine.lastChecks(), strict);
    }
    return static_cast<int>(result.status);
}
